#pragma once
// Demonstration: returns its own object to the pool item "TestCube" five seconds of game time
// after each switch-on. Switching the object off ends the pending wait.

#include "engine/scene/Component.h"

class DelayedDespawn : public otlak::Behaviour {
 public:
  void onEnable() override;  // starts the five-second wait

 private:
  void Despawn();  // the routine: wait 5 s, then Despawn("TestCube", own object)
};
