#pragma once
// The pond (tag "Havuz", a trigger sphere collider, a mesh whose blend shape 0 shows depletion):
// counts the rod's contacts, +25 depletion each; after the fourth it closes its collider, and 40 s
// of frame time later it reopens full.

#include "engine/scene/Component.h"

class HavuzKod : public otlak::Behaviour {
 public:
  // ---- fixed values ----
  static constexpr float kPerContact = 25.0f;   // depletion per rod contact
  static constexpr float kRespawnTime = 40.0f;  // seconds from closing to reopening

  // ---- engine hooks ----
  void update() override;                                // shown depletion, the countdown
  void onTriggerEnter(otlak::Collider& other) override;  // a rod contact ("Balta")

  void havuzRespawn();  // reopens a closed pond: depletion back to 0, collider on

  // ---- state, read-only (tests, dump) ----
  float shownDepletion() const { return havuz; }
  float targetDepletion() const { return mavuz; }
  bool depleted() const { return mavuzBitti; }
  float secondsClosed() const { return timer; }

 private:
  float havuz = 0.0f;       // shown depletion 0..100, written to blend shape 0
  float mavuz = 0.0f;       // target depletion, +25 per contact
  bool mavuzBitti = false;  // closed and counting down
  float timer = 0.0f;       // seconds since closing
};
