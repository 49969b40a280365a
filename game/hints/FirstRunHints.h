#pragma once
// First-run guidance: a hand showing "drag to move" until the player first steers, then an arrow
// to the next useful thing, chosen the way a good player would go: what pays best for the walk
// while the bag is short of a useful feeding (a pond with fish left, a tree, a patch of grass),
// the nearest hungry pen once the bag holds enough to fill it or is full, a pen with milk to
// collect, the sell car while milk is carried, the shop once a bigger bag is worth buying, the way
// out once it opens.
//
// Each hint is learned ("retired") the first time the player does its thing, remembered in the
// settings store under its own key ("HintDrag" .. "HintWayOut") beside the game's saved values.
// Until the first farm is finished (the way out taken) the arrow keeps leading from one thing to
// the next; after that a learned hint only comes back when the farmer has stood idle for 1.5 s
// (and stays until its moment has passed); idle next to grass or a tree, that is a nudge to the
// nearest one.
//
// Only draws and remembers while the engine shows hints (the window and the browser do; headless
// runs only when asked). It reads the game, moves its own markers and never takes input: its
// widgets are images and labels, no buttons. It logs "hint: NAME" when one appears and "hint
// retired: NAME" when one is done, which is how tests follow it.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

class FirstRunHints : public otlak::Behaviour {
 public:
  enum Step { Drag, Gather, Feed, Collect, Sell, Shop, WayOut, kSteps, Nudge = kSteps };
  static const char* nameOf(Step s);  // "drag", "gather", ... "way out", "nudge"
  static const char* keyOf(Step s);   // its settings key, "HintDrag" ... (not for Nudge)

  static constexpr float kIdleSeconds = 1.5f;  // standing still this long brings a reminder
  static constexpr float kNudgeReach = 30.0f;  // grass or a tree this near gets the nudge

  // Something to gather and what working it until it is spent puts in the bag.
  struct Source {
    enum Kind { Tuft, Tree, Pond } kind = Tuft;
    otlak::Vec3 at{0.0f};
    float units = 0.0f;
  };
  // What the choice reads: the counters the HUD shows and the places on the farm.
  struct Situation {
    otlak::Vec3 farmer{0.0f};
    float bag = 0.0f, carried = 0.0f;
    int capacity = 60, sold = 0, money = 0, bagPrice = 60, level = 1, moneyTask = 0;
    std::array<int, 4> feed{100, 100, 100, 100}, milk{};  // per pen 1..4
    std::array<std::optional<otlak::Vec3>, 4> pens;       // feed areas
    std::optional<otlak::Vec3> sell, shop, wayOut;        // wayOut only while it is open
    std::vector<Source> sources;
    float idle = 0.0f;                       // seconds the farmer has stood with nothing happening
    int shown = -1;                          // the hint on screen now (a Step), or -1
    std::optional<otlak::Vec3> shownTarget;  // what the gather hint points at now, if it shows
    std::array<bool, kSteps> learned{};
  };
  struct Choice {
    int step = -1;  // a Step (Nudge included), or -1 for none
    otlak::Vec3 target{0.0f};
  };
  static Choice choose(const Situation& s);  // the hint to show now and where it points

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
  Situation situation() const;
  void place(int step, otlak::Vec3 target);
  void retire(Step s);

  std::array<bool, kSteps> retired_{};
  int shown_ = -1;
  bool primed_ = false;  // the last values below are from a previous frame
  float lastBag_ = 0.0f, lastCarried_ = 0.0f;
  int lastFeed_ = 0, lastSold_ = 0, lastCapacity_ = 0, lastPower_ = 0, lastMilk_ = 0;
  float idleSince_ = 0.0f;  // game time of the last running, start of work or counter change
  bool wasWorking_ = false;
  otlak::Vec3 shownTarget_{0.0f};
};
