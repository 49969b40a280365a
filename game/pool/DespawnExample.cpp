/*
 * Each switch-on draws a fresh launch force, size and delay, so one pooled object behaves
 * differently on every spawn. The per-frame update then accumulates time and, once the drawn delay
 * has passed, pulls the object toward the farmer until it is near enough to go back to the pool.
 */
#include "game/pool/DespawnExample.h"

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

void DespawnExample::onEnable() {
  farmer = otlak::ObjectRef(scene().find("/farmer"));
  otlak::Random& rnd = random();
  kesrandomx = rnd.range(-1.4f, 1.4f);
  kesrandomy = rnd.range(0.5f, 1.8f);
  kesrandomz = rnd.range(-1.4f, 1.4f);
  scrandomx = rnd.range(0.35f, 0.85f);
  scrandomy = rnd.range(0.35f, 0.85f);
  scrandomz = rnd.range(0.35f, 0.85f);
  auto* body = &otlak::requiredComponent<otlak::Rigidbody>(*this, gameObject());
  body->addForce(Vec3(kesrandomx, kesrandomy, kesrandomz) * kLaunchForceScale,
                 otlak::ForceMode::Force);
  transform().setLocalScale(Vec3(scrandomx, scrandomy, scrandomz));
  randomtime = rnd.range(0.6f, 1.0f);
}

// Clears the wait, so the next spawn of this pooled object does not home in at once.
void DespawnExample::onDisable() { timer = 0.0f; }

void DespawnExample::update() {
  if (gameObject().activeSelf()) timer += deltaTime();
  if (timer > randomtime) {
    otlak::GameObject* f = farmer.get();
    if (!f)
      throw std::runtime_error("the grass piece " + gameObject().path() +
                               " has no farmer at /farmer to fly to");
    const Vec3 farmerPos = f->transform().position();
    const Vec3 aim = farmerPos + Vec3(0.0f, kHomingHeight, 0.0f);
    const Vec3 pos = transform().position();
    // Covers a share of the remaining gap, 20% for a 0.02 s frame; the clamp stops frames over 0.1
    // s from overshooting. At the aim point the farmer is 8 away, inside the return distance of
    // 10.
    transform().setPosition(pos + (aim - pos) * otlak::clamp01(deltaTime() * 10.0f));
    if (glm::distance(transform().position(), farmerPos) < kReturnDistance) {
      engine().audio().playRising("pickup", farmerPos, 0.6f);
      KobbelManager::Instance(scene()).KobbelPools()["KobbelPool"].Despawn("Ot", gameObject());
    }
  }
}
