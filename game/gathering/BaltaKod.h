#pragma once
// The axe (scythe): its box collider is live only in the slice 0.2..0.45 of each cycle of the
// farmer's "harvest" state, never while he runs or the bag is full. A live contact with a tree
// stage or tuft throws eight "Ot" pieces from the pool, adds 0.2 to the bag and starts the
// target's own animation.

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/pool/SpawnType.h"

namespace otlak {
class Animator;
}

class BaltaKod : public otlak::Behaviour {
 public:
  // ---- fields, in declaration order ----
  otlak::Ref<otlak::Animator>
      stickmanAnim;                     // editor: the farmer's Animator; its state opens the window
  SpawnType type = SpawnType::Nothing;  // editor: not read

  void update() override;                                // the swing window
  void onTriggerEnter(otlak::Collider& other) override;  // the hit

  static constexpr int kPiecesPerHit = 8;    // "Ot" pieces thrown by every hit
  static constexpr float kBagPerHit = 0.2f;  // bag units credited by every hit
};
