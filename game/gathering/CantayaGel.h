#pragma once
// A cloned (not pooled) pickup: once its animator is in "New State" it flies to 6 above the
// player (the object tagged "Player") and destroys itself within 10 of him.

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace otlak {
class Animator;
}

class CantayaGel : public otlak::Behaviour {
 public:
  // ---- fields, in declaration order (taken on the first frame) ----
  otlak::Ref<otlak::Animator> anim;  // its own animator
  otlak::ObjectRef stick;            // the object tagged "Player"

  // ---- fixed values ----
  static constexpr float kTargetHeight = 6.0f;  // aim this far above the player
  static constexpr float kArrival = 10.0f;      // destroyed within this distance of the player

  // ---- engine hooks ----
  void start() override;   // look-ups
  void update() override;  // the flight
};
