#pragma once
// Feedback for what the player earns: a floating "+N" at each sale (over the sell car), catch (over
// the farmer) and claimed reward (at the money counter); a coin flying from the sell car to the
// money counter per sale, its number bouncing as it lands; a short burst of stars on an upgrade
// and on a claim; a gentle pulse of a zone's marking while the farmer stands in it; and for every
// cut and chop, a piece flying from the farmer into the bag icon and a bar in the bag panel filling
// with the part of the next unit gathered (each hit's 0.2 moves it a fifth; full when the bag is).
// Every "+N" is kept wholly inside the canvas's safe area.
//
// Runs only while the engine shows overlays. It watches the saved values, moves its own widgets
// (images and labels from fixed pools, no buttons) and never writes game state. The bounce swells
// the number's glyphs, not the counter's rectangle, so the HUD's layout never changes under it.

#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

class FeedbackPops : public otlak::Behaviour {
 public:
  // ---- editor ----
  std::vector<otlak::ObjectRef> pops;    // HUD labels for "+N"
  std::vector<otlak::ObjectRef> coins;   // HUD coin images
  std::vector<otlak::ObjectRef> stars;   // HUD star images for the bursts
  otlak::ObjectRef counter;              // HUD: the money counter that coins fly to
  otlak::ObjectRef counterText;          // HUD: its number, which swells as a coin lands
  std::vector<otlak::ObjectRef> pieces;  // HUD images flying into the bag
  otlak::ObjectRef bagIcon;              // HUD: the bag icon they fly to
  otlak::ObjectRef bagFill;              // HUD: the slider showing the next unit's part

  void start() override;
  void update() override;

  int livePops() const;  // "+N" labels on screen now

 private:
  struct Flight {
    otlak::ObjectRef widget;
    otlak::Vec2 from{0.0f}, to{0.0f};  // canvas units
    float age = 0.0f, life = 1.0f;
    bool coin = false;  // flies in an arc and lands (a coin or a piece)
    bool piece = false;
  };
  void popAt(otlak::Vec2 at, const std::string& text);
  void coinFrom(otlak::Vec2 at);
  void burstAt(otlak::Vec2 at);
  bool worldToCanvas(otlak::Vec3 world, otlak::Vec2& out) const;
  otlak::Vec2 centreOf(const otlak::ObjectRef& widget) const;
  otlak::Vec2 keptInside(otlak::Vec2 centre, const otlak::GameObject& pop) const;
  void pulseZones();
  void showBagFill(float bag, float capacity);
  Flight* take(std::vector<otlak::ObjectRef>& pool, bool coin);

  std::vector<Flight> flights_;
  bool primed_ = false;
  int lastSold_ = 0, lastMoney_ = 0, lastClaimed_ = 0, lastCapacity_ = 0, lastPower_ = 0;
  float lastCaught_ = 0.0f, lastBag_ = 0.0f;
  float bounce_ = 0.0f;  // seconds left of the counter's bounce
  int counterFont_ = 0;  // the number's font size at rest
};
