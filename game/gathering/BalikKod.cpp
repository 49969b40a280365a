/*
 * Each spawn picks new random values and pushes the body once; update then counts the wait and
 * takes over the position until the fish reaches the farmer and goes back to the pool. Since the
 * object is reused, onDisable has to clear the timer, or the next spawn would skip its wait.
 */
#include "game/gathering/BalikKod.h"

#include <stdexcept>

#include "engine/Engine.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Random.h"
#include "engine/level/Registry.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/pool/KobbelManager.h"

using otlak::Vec3;

void BalikKod::onEnable() {
  // Also runs while the pool preloads its clones; nothing here may fail, the flight checks.
  farmer = scene().find("/farmer");
  otlak::Random& r = random();
  const float a = r.range(0.5f, 1.0f);
  const int s = r.range(0, 2);
  // The factor turns s into a sign: 0 gives -1 and 1 gives +1. With a at 0.7 the result is -0.7 or
  // 0.7, so the throw has a clear sideways part.
  kesrandomx = a * static_cast<float>(2 * s - 1);
  kesrandomy = r.range(0.7f, 1.5f);
  const float b = r.range(0.5f, 1.0f);
  const int s2 = r.range(0, 2);
  kesrandomz = b * static_cast<float>(2 * s2 - 1);
  scrandomx = r.range(0.5f, 0.85f);
  if (otlak::Rigidbody* body = gameObject().getComponent<otlak::Rigidbody>())
    body->addForce(Vec3(kesrandomx, kesrandomy, kesrandomz) * kThrowForce, otlak::ForceMode::Force);
  transform().setLocalScale(Vec3(scrandomx));
  randomtime = r.range(0.6f, 1.0f);
}

void BalikKod::onDisable() { timer = 0.0f; }

void BalikKod::update() {
  if (gameObject().activeInHierarchy()) timer += deltaTime();
  if (!(timer > randomtime)) return;
  otlak::GameObject* f = farmer.get();
  if (!f) throw std::runtime_error("BalikKod found no \"/farmer\" to fly to");
  const Vec3 home = f->transform().position();
  const Vec3 target = home + Vec3(0.0f, kHoverHeight, 0.0f);
  const Vec3 p = transform().position();
  // Covers a share of the remaining distance: 20 percent in a frame of 0.02 s. From 0.1 s upward
  // the clamp gives 1, so a long frame lands on the target without overshooting.
  const Vec3 next = p + (target - p) * otlak::clamp01(deltaTime() * 10.0f);
  transform().setPosition(next);
  // Arrival is measured from the farmer's own position, not from the hover point.
  if (glm::distance(next, home) < kArrival) {
    engine().audio().playRising("pickup", home, 0.6f);
    // The fish belongs to one of the two items; a despawn into the other changes nothing.
    KobbelManager::Instance(scene()).KobbelPools()["KobbelPool"].Despawn("Balik", gameObject());
    KobbelManager::Instance(scene()).KobbelPools()["KobbelPool"].Despawn("Balik2", gameObject());
  }
}
