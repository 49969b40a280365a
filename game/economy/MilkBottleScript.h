#pragma once
// One pooled milk bottle ("Milk"): after its appearing animation it flies to the farmer (milk
// collected) or to the sell car (milk sold, PlayerController::hangiFeed == 5), and returns itself
// to the pool on arrival. Only child 0 (the visible bottle, with the animator) moves; the root
// keeps the spawn placement. Changes no saved value.

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace otlak {
class Animator;
}

class MilkBottleScript : public otlak::Behaviour {
 public:
  // ---- fields, in declaration order (all taken on the first frame) ----
  otlak::Ref<otlak::Animator> anim;                  // the animator of child 0
  otlak::ObjectRef cocuk;                            // child 0: the part that moves
  otlak::ObjectRef farmer;                           // "/farmer"
  otlak::ObjectRef araba;                            // "/sellcar"
  otlak::Quat baslangicR{otlak::kIdentityRotation};  // child 0's local rotation on the first frame

  // ---- tuning (fixed) ----
  static constexpr float kReleaseTime = 0.4f;     // "Scene" normalised time that releases "bit"
  static constexpr float kTargetHeight = 8.0f;    // aim this far above the destination
  static constexpr float kFarmerArrival = 10.0f;  // despawn within this distance of the farmer
  static constexpr float kCarArrival = 20.0f;     // despawn within this distance of the sell car

  // ---- engine hooks ----
  void start() override;   // look-ups; once per bottle object, not per spawn
  void update() override;  // the release and the flight

 private:
  bool fly(otlak::GameObject& destination, float arrival);  // one smoothing step; true on arrival
  void despawn();  // back to the pool, child and animator reset for the next spawn
};
