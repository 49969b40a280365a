#pragma once
// A feed-grass piece shown by the farmer while he feeds a pen: lets its pop-up ("Scene") run to
// its middle, then, in "New State", flies to the basket of the feed area the farmer stands in
// (PlayerController::hangiFeed 1..4: "/sepet", "/sepet2", "/sepet3", "/sepet4"). On arrival it
// hides itself and parks at the farmer + (0, 15, 5) until the farmer shows it again.

#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace otlak {
class Animator;
}

class nesnegit : public otlak::Behaviour {
 public:
  // ---- fields, in declaration order ----
  otlak::Ref<otlak::Animator> anim;  // its own animator, taken on the first frame
  otlak::ObjectRef sepet;            // the target basket, chosen by hangiFeed every frame
  otlak::ObjectRef farmer;           // "/farmer", taken on the first frame

  // ---- fixed values ----
  static constexpr float kReleaseTime = 0.5f;  // "Scene" normalised time above which "bit" is set
  static constexpr float kArrival = 10.0f;     // hidden within this distance of the basket
  static inline const otlak::Vec3 kPark{0.0f, 15.0f, 5.0f};  // parked here above the farmer

  // ---- engine hooks ----
  void start() override;   // look-ups
  void update() override;  // basket choice, release, flight

 private:
  std::string missingBasket;  // a basket path already reported missing
};
