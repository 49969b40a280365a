#pragma once
// A bot's finger on the farm: steering by a floating-stick drag from the screen's middle (with a
// sidestep when the farmer makes no headway, as against a fence), lifting it to stand still, and
// queued taps on interface buttons. Both bots drive the game through this and nothing else.

#include <cstdint>
#include <deque>
#include <optional>
#include <random>

#include "app/autoplay/BotInput.h"
#include "app/autoplay/FarmView.h"
#include "engine/core/Math.h"
#include "engine/ui/Rect.h"

namespace otlak {
class Engine;
}

namespace otlak::autoplay {

class Finger {
 public:
  static constexpr float kStopAhead = 1.6f;  // he runs one more physics step after the lift

  Finger(Engine& engine, BotInput& input, const FarmView& view, std::uint64_t seed);

  bool steer(Vec3 goal, float tolerance);       // true once standing within tolerance of goal
  void stand();                                 // lift the finger (the farmer stops and works)
  void newGoal();                               // forget the headway of the last goal
  void tap(const std::optional<Rect>& button);  // queue a tap on a button, if it is shown
  bool tapping() const { return !taps_.empty(); }
  void runTaps();  // the next step of the queued taps
  void clearTaps() { taps_.clear(); }

 private:
  struct Tap {
    enum Kind { Lift, Press, Release, Rest } kind;
    Vec2 at{0.0f};
  };
  Engine* engine_;
  BotInput* input_;
  const FarmView* view_;
  std::mt19937_64 rng_;
  double progressAt_ = 0.0;
  float progressDist_ = 1e9f;
  double detourUntil_ = -1.0;
  Vec3 detour_{0.0f};
  std::deque<Tap> taps_;
};

}  // namespace otlak::autoplay
