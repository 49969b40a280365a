/*
 * Draws a pickup towards the player once its animator reaches a given state, then removes it on
 * arrival.
 */
#include "game/gathering/CantayaGel.h"

#include <stdexcept>

#include "engine/anim/Animator.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

using otlak::Vec3;

void CantayaGel::start() {
  anim =
      otlak::Ref<otlak::Animator>(&otlak::requiredComponent<otlak::Animator>(*this, gameObject()));
  stick = scene().findWithTag("Player");
  if (!stick) throw std::runtime_error("CantayaGel found no object tagged \"Player\"");
}

void CantayaGel::update() {
  otlak::Animator* a = anim.get();
  otlak::GameObject* player = stick.get();
  if (!a || !player) return;  // start reported what is missing
  if (a->currentStateName() != "New State") return;
  const Vec3 goal = player->transform().position();
  const Vec3 target = goal + Vec3(0.0f, kTargetHeight, 0.0f);
  const Vec3 p = transform().position();
  // Covers a share of the remaining way: 0.2 at a frame time of 0.02 s, and the clamp prevents
  // overshoot from 0.1 s up.
  const Vec3 next = p + (target - p) * otlak::clamp01(deltaTime() * 10.0f);
  transform().setPosition(next);
  // Measured to the player, not to the point 6 above, which itself lies within the limit of 10.
  if (glm::distance(next, goal) < kArrival) scene().destroy(gameObject());
}
