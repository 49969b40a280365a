#pragma once
// A grass tuft. A tall tuft ("Agac", placed in the level) is replaced 0.4 s after its first axe
// contact by a short tuft from the pool; a short tuft ("Short", pooled) goes back to the pool
// 0.3 s after its first contact. Later contacts in between are ignored.

#include "engine/scene/Component.h"

class GrassKod : public otlak::Behaviour {
 public:
  void onEnable() override;                              // animation off, uncut
  void onTriggerEnter(otlak::Collider& other) override;  // the first axe contact schedules the cut

  // ---- called by name ----
  void ilkNesneGecik();     // tall tuft cut: a short tuft in its place, the tall one destroyed
  void ikinciNesneGecik();  // short tuft cut: back to the pool item "Short"

  bool kesildiValue() const { return kesildi; }  // a replacement or removal is scheduled

  static constexpr float kShortTuftPitch = -87.65401f;  // degrees, the pooled tuft's authored tilt

 private:
  bool kesildi = false;
};
