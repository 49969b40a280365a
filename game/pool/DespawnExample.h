#pragma once
// A cut-grass piece (pool item "Ot"): flung out with a random force and size when spawned, then,
// after a random 0.6..1 s, it homes in on the farmer and returns itself to the pool near him.

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

class DespawnExample : public otlak::Behaviour {
 public:
  void onEnable() override;   // finds the farmer, draws force, size and delay, launches
  void onDisable() override;  // timer back to 0
  void update() override;     // homing and the return to the pool

  // ---- state, read-only ----
  float randomtimeValue() const { return randomtime; }  // seconds before homing starts
  float timerValue() const { return timer; }            // seconds since switched on

  static constexpr float kLaunchForceScale = 1500.0f;
  static constexpr float kHomingHeight = 8.0f;     // aims this far above the farmer
  static constexpr float kReturnDistance = 10.0f;  // to the farmer himself

 private:
  float kesrandomx = 0.0f;  // launch force, before scaling
  float kesrandomy = 0.0f;
  float kesrandomz = 0.0f;
  float scrandomx = 0.0f;  // local scale
  float scrandomy = 0.0f;
  float scrandomz = 0.0f;
  float randomtime = 0.0f;
  float timer = 0.0f;
  otlak::ObjectRef farmer;  // "/farmer", looked up at every enable
};
