#pragma once
// Demonstration: the S key spawns a "TestCube" member in the style chosen by `type`; two lines of
// help text in the top-left quarter of the screen.

#include "engine/scene/Component.h"
#include "game/pool/SpawnType.h"

class ExampleSpawning : public otlak::Behaviour {
 public:
  // Change type of Pooling: use this to change type of Pooling.
  SpawnType type = SpawnType::Nothing;  // editor

  void update() override;                // S pressed this frame: SpawnByType
  void onGui(otlak::Gui& gui) override;  // the help text

 private:
  void ExampleSpawn();    // Spawn("TestCube")
  void ExampleDespawn();  // Despawn("TestCube", own object)
  void SpawnByType();
};
