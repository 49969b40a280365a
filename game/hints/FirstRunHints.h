#pragma once
// First-run guidance: a hand showing "drag to move" until the player first steers, then an arrow
// to the next useful thing — grass or a tree while the bag is empty, the hungry pen while it holds
// feed, a pen with milk waiting, the sell car while milk is carried, the shop once an upgrade is
// affordable, the way out once it opens. Each hint is retired for good the first time the player
// does its thing (whether or not it was showing), remembered in the settings store under its own
// key ("HintDrag" .. "HintWayOut") beside the game's saved values.
//
// Only draws and remembers while the engine shows hints (the window and the browser do; headless
// runs only when asked). It reads the game, moves its own markers and never takes input: its
// widgets are images and labels, no buttons. It logs "hint: NAME" when one appears and "hint
// retired: NAME" when one is done, which is how tests follow it.

#include <array>
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

class FirstRunHints : public otlak::Behaviour {
 public:
  enum Step { Drag, Gather, Feed, Collect, Sell, Shop, WayOut, kSteps };
  static const char* nameOf(Step s);  // "drag", "gather", ... "way out"
  static const char* keyOf(Step s);   // its settings key, "HintDrag" ...

  // ---- editor ----
  otlak::ObjectRef hand;    // HUD: the finger and its "drag to move" label
  otlak::ObjectRef finger;  // HUD: the moving finger inside `hand`
  otlak::ObjectRef edge;    // HUD: the pointer at the screen's edge while the target is off screen
  otlak::ObjectRef edgeGlyph;  // HUD: the arrow glyph (a Text) inside `edge`
  otlak::ObjectRef arrow;      // world: the arrow on the ground ahead of the farmer
  otlak::ObjectRef marker;     // world: bobs above the target

  void start() override;   // reads which hints are retired; hides every marker
  void update() override;  // retires what was done, picks the hint due, places the markers

  int shown() const { return shown_; }  // the Step on screen, or -1

 private:
  void observe();
  int due(otlak::Vec3& target) const;
  void place(int step, otlak::Vec3 target);
  void retire(Step s);

  std::array<bool, kSteps> retired_{};
  int shown_ = -1;
  bool primed_ = false;  // the last values below are from a previous frame
  float lastBag_ = 0.0f, lastCarried_ = 0.0f;
  int lastFeed_ = 0, lastSold_ = 0, lastCapacity_ = 0, lastPower_ = 0;
};
