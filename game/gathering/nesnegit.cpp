/*
 * Sends a feed piece to a basket, led by its animator's state. Each update picks the basket from
 * the player's feed area, then sets "bit" once the pop-up is past its middle, then moves the piece
 * while the state is "New State". On arrival the object goes inactive, so another flight needs it
 * activated from outside.
 */
#include "game/gathering/nesnegit.h"

#include <stdexcept>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/level/Registry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/player/PlayerController.h"

using otlak::Vec3;

void nesnegit::start() {
  anim = otlak::Ref<otlak::Animator>(gameObject().getComponent<otlak::Animator>());
  farmer = scene().find("/farmer");
  if (!anim) throw std::runtime_error("nesnegit needs an Animator on its own object");
  if (!farmer) throw std::runtime_error("nesnegit found no \"/farmer\"");
}

void nesnegit::update() {
  otlak::Animator* a = anim.get();
  if (!a) return;  // start reported it

  static const char* const kBaskets[] = {"/sepet", "/sepet2", "/sepet3", "/sepet4"};
  const int feed = PlayerController::hangiFeed;
  // Outside 1 to 4 the last basket is kept, so a piece already flying can finish after the farmer
  // leaves the area.
  if (feed >= 1 && feed <= 4) {
    const char* path = kBaskets[feed - 1];
    sepet = scene().find(path);
    a->setEnabled(true);
    if (!sepet && missingBasket != path) {
      missingBasket = path;  // once per path, not every frame
      log().error(std::string("nesnegit on ") + gameObject().path() +
                  ": the level has no basket \"" + path + "\"");
    }
  }

  if (a->currentStateName() == "Scene" && a->normalizedTime() > kReleaseTime)
    a->setBool("bit", true);

  if (a->currentStateName() == "New State") {
    otlak::GameObject* basket = sepet.get();
    if (!basket) return;  // no basket chosen yet: the piece waits where it is
    const Vec3 goal = basket->transform().position();
    const Vec3 p = transform().position();
    // Covers a share of the remaining way: a 0.02 s frame takes 20%, so 100 units become 80. The
    // clamp keeps a long frame from overshooting.
    const Vec3 next = p + (goal - p) * otlak::clamp01(deltaTime() * 10.0f);
    transform().setPosition(next);
    if (glm::distance(next, goal) < kArrival) {
      engine().audio().play("feed", goal);
      gameObject().setActive(false);
      if (otlak::GameObject* f = farmer.get())
        transform().setPosition(f->transform().position() + kPark);
    }
  }
}
