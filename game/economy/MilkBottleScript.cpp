/*
 * Moves a pooled bottle's visible child to the farmer or the sell car and hands the bottle back on
 * arrival. start() caches the child, its animator, both destinations and the child's rotation.
 * update() waits for the animator to reach "New State", then calls fly() once a frame until it
 * reports arrival, and despawn() restores what the flight and the animation changed.
 */
#include "game/economy/MilkBottleScript.h"

#include <stdexcept>
#include <string>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/scene/GameObject.h"
#include "game/player/PlayerController.h"
#include "game/pool/KobbelManager.h"

using otlak::GameObject;
using otlak::Vec3;

void MilkBottleScript::start() {
  GameObject& bottle = otlak::requiredChild(*this, gameObject(), 0);  // the visible bottle
  cocuk = bottle.ref();
  anim = otlak::Ref<otlak::Animator>(&otlak::requiredComponent<otlak::Animator>(*this, bottle));
  farmer = scene().find("/farmer");
  araba = scene().find("/sellcar");
  baslangicR = bottle.transform().localRotation();
  if (!farmer) throw std::runtime_error("the milk bottle found no \"/farmer\"");
  if (!araba) throw std::runtime_error("the milk bottle found no \"/sellcar\"");
}

void MilkBottleScript::update() {
  otlak::Animator* a = anim.get();
  if (!a || !cocuk) return;  // start reported what is missing
  if (a->currentStateName() == "Scene" && a->normalizedTime() > kReleaseTime)
    a->setBool("bit", true);
  if (a->currentStateName() != "New State") return;
  // The destination is chosen anew each frame, so a bottle in flight follows a change of zone.
  if (PlayerController::hangiFeed != 5) {
    if (farmer && fly(*farmer, kFarmerArrival)) {
      despawn();
      return;
    }
  }
  if (PlayerController::hangiFeed == 5) {
    if (araba && fly(*araba, kCarArrival)) despawn();
  }
}

bool MilkBottleScript::fly(GameObject& destination, float arrival) {
  const Vec3 goal = destination.transform().position();
  const Vec3 target = goal + Vec3(0.0f, kTargetHeight, 0.0f);
  otlak::Transform& t = cocuk->transform();
  const Vec3 p = t.position();
  // Covers a share of the remaining way: at 60 frames a second about a sixth. The clamp stops a
  // frame longer than 0.1 s from overshooting.
  const Vec3 next = p + (target - p) * otlak::clamp01(deltaTime() * 10.0f);
  t.setPosition(next);
  // Measured to the destination itself, not to the aim point 8 above it. A bottle resting at the
  // aim point is 8 away, inside both arrival distances (10 and 20), so the flight can end.
  return glm::distance(next, goal) < arrival;
}

void MilkBottleScript::despawn() {
  KobbelManager::Instance(scene()).KobbelPools()["KobbelPool"].Despawn("Milk", gameObject());
  cocuk->transform().setLocalPosition(Vec3(0.0f));
  cocuk->transform().setLocalRotation(baslangicR);
  if (otlak::Animator* a = anim.get()) a->rebind();
}
