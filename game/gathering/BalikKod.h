#pragma once
// A pooled fish ("Balik" or "Balik2", with a rigid body): thrown in a random direction and scaled
// at random when spawned, then after a short random wait it flies to 16 above the farmer and
// returns itself to the pool once within 10 of him.

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

class BalikKod : public otlak::Behaviour {
 public:
  // ---- fixed values ----
  static constexpr float kThrowForce = 2500.0f;  // force per unit of the throw direction
  static constexpr float kHoverHeight = 16.0f;   // aim this far above the farmer
  static constexpr float kArrival = 10.0f;       // despawn within this distance of the farmer

  // ---- engine hooks ----
  void onEnable() override;   // every spawn: the throw, the scale, the wait
  void onDisable() override;  // every despawn: the timer restarts
  void update() override;     // the wait, then the flight

  // ---- state, read-only (tests, dump) ----
  otlak::Vec3 throwDirection() const { return {kesrandomx, kesrandomy, kesrandomz}; }
  float scale() const { return scrandomx; }
  float waitTime() const { return randomtime; }
  float elapsed() const { return timer; }

 private:
  float kesrandomx = 0.0f;  // throw direction x
  float kesrandomy = 0.0f;  // throw direction y
  float kesrandomz = 0.0f;  // throw direction z
  float scrandomx = 0.0f;   // uniform scale (no y and z of their own: they would never be set)
  float randomtime = 0.0f;  // seconds before the flight
  float timer = 0.0f;       // seconds since enabled
  otlak::ObjectRef farmer;  // "/farmer"
};
