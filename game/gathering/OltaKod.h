#pragma once
// The fishing rod's hitting object (tag "Balta", a trigger box collider and a particle effect):
// opens its collider in a slice of each cycle of the farmer's "fishing" animation, and on meeting
// the pond makes a catch: sixteen fish from the pool and 6 units into the bag.

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/pool/SpawnType.h"

namespace otlak {
class Animator;
}

class OltaKod : public otlak::Behaviour {
 public:
  // ---- fields, in declaration order ----
  otlak::Ref<otlak::Animator>
      stickmanAnim;  // editor: the farmer's animator; its state decides the window
  SpawnType type = SpawnType::Nothing;  // editor: not read

  // ---- fixed values ----
  static constexpr float kOpenFrom = 0.6f;    // window opens above this fraction of a cycle
  static constexpr float kCloseFrom = 0.75f;  // ... and closes above this one
  static constexpr float kCloseTo = 0.9f;     // ... up to this one
  static constexpr int kBalik = 9;            // "Balik" fish per catch
  static constexpr int kBalik2 = 7;           // "Balik2" fish per catch, after them
  static constexpr float kCatch = 6.0f;       // bag units per catch

  // ---- engine hooks ----
  void update() override;                                // the swing window
  void onTriggerEnter(otlak::Collider& other) override;  // the catch, on the pond ("Havuz")
};
