#pragma once
// A loose, physics-driven piece: between 1.6 and 2.2 s after its first frame it stops being
// simulated (kinematic) and its box collider becomes a trigger, for good.

#include "engine/scene/Component.h"

class SacilanOt : public otlak::Behaviour {
 public:
  void start() override;  // draws the delay and schedules sirtagel
  void sirtagel();        // called by name: kinematic body, trigger collider

  float randomintValue() const { return randomint; }  // the drawn delay, seconds

 private:
  float randomint = 0.0f;  // seconds, in spite of the name
};
