/*
 * Carries a feed piece from its pop-up to a pen's basket, with the animator's state deciding the
 * phase. While hangiFeed names a pen, update looks up that pen's basket; the reference is kept
 * afterwards, so a piece in flight still has its goal once the farmer leaves. start has to find
 * the animator first, because update does nothing without it.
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
#include "game/state/Pens.h"

using otlak::Vec3;

void nesnegit::start() {
  anim =
      otlak::Ref<otlak::Animator>(&otlak::requiredComponent<otlak::Animator>(*this, gameObject()));
  farmer = scene().find("/farmer");
  if (!farmer) throw std::runtime_error("nesnegit found no \"/farmer\"");
}

void nesnegit::update() {
  otlak::Animator* a = anim.get();
  if (!a) return;  // start reported it

  const int feed = PlayerController::hangiFeed;  // 0: none, 5: the sell area
  if (isPen(feed)) {
    const char* path = pen(feed).troughPath;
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
    // Covers a share of the remaining gap, so the piece slows as it nears: a 0.02 s frame takes 20
    // % of it, and from 0.1 s on the clamp stops it at the goal.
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
