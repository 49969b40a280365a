#pragma once
// A piece of the burst benchmark (a pool member with a dynamic box): each time it is switched on
// it draws a uniform scale, a launch impulse and a homing delay; once the delay has passed it
// moves part of the way towards a point above the farmer every frame and goes back to the pool
// within returnDistance of him.

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

class BurstBench;

class BenchPiece : public otlak::Behaviour {
 public:
  // ---- level-editable ----
  float minScale = 0.5f;  // uniform scale drawn in [minScale, maxScale]
  float maxScale = 1.5f;
  otlak::Vec3 impulseMin{-1.4f, 0.5f, -1.4f};  // impulse drawn per axis in [min, max], then scaled
  otlak::Vec3 impulseMax{1.4f, 1.8f, 1.4f};
  float impulseScale = 30.0f;  // N s per unit drawn
  float minDelay = 0.6f;       // seconds before homing, drawn in [minDelay, maxDelay]
  float maxDelay = 1.0f;
  float homingHeight = 8.0f;     // aims this far above the farmer
  float homingRate = 10.0f;      // fraction of the way per second (clamped to 1 per frame)
  float returnDistance = 10.0f;  // back to the pool closer than this to the farmer

  // ---- hooks ----
  void onEnable() override;   // draws scale, impulse and delay; launches (needs a Rigidbody)
  void onDisable() override;  // timer back to 0
  void update() override;     // homing and the return

  // The bench that spawned it and takes it back; set by BurstBench right after each spawn.
  void setBench(BurstBench& bench);

  // ---- state, read-only ----
  float delay() const { return delay_; }  // seconds before homing starts
  float timer() const { return timer_; }  // seconds since switched on

 private:
  otlak::Ref<BurstBench> bench_;
  float delay_ = 0.0f;
  float timer_ = 0.0f;
};
