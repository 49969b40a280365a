#pragma once
// The player bot (`otlak autoplay --as-player`): a new player who knows nothing of the farm and
// goes only where the first-run hints lead. Each frame it looks at what the screen shows: the
// hint's marker over its target while that is on screen, else the arrow on the ground beside the
// farmer; the farmer swinging or casting; the HUD's counters moving; an open page and its buttons;
// the things to gather drawn near the marker. It reacts like a person, about 0.3 s after what it
// sees changes, and lifts the finger to let the farmer work, feed, collect or sell. While
// something is happening it waits; when nothing is and no hint shows, it stands and waits too.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "app/autoplay/BotInput.h"
#include "app/autoplay/FarmView.h"
#include "app/autoplay/Finger.h"
#include "app/autoplay/Player.h"

class FirstRunHints;

namespace otlak {
class Engine;
}

namespace otlak::autoplay {

class PlayerBot : public Player {
 public:
  static constexpr double kReaction = 0.3;  // seconds from seeing a change to acting on it

  PlayerBot(Engine& engine, BotInput& input, BotDef def = {});

  void think() override;
  const char* activity() const override;

 private:
  enum class Act { Wait, Go, Tap };
  struct Plan {
    Act act = Act::Wait;
    int hint = -1;           // the hint followed (a FirstRunHints step), or -1
    Vec3 goal{0.0f};         // Go: where to stand
    Vec3 target{0.0f};       // Go: what the hint points at
    float tolerance = 3.0f;  // Go: near enough
    float reach = 0.0f;      // Go to something to gather: how far ahead of him it is worked
    std::string button;      // Tap: the button's method
  };

  Plan want();  // what the screen asks for now
  bool same(const Plan& a, const Plan& b) const;
  void act();
  bool goTo(Vec3 goal, float tolerance);  // Finger::steer, without pressing when already there
  bool busy();  // the farmer works or a counter on the HUD moved a moment ago
  void levelChanged() override;
  std::optional<Vec3> markerOnScreen() const;
  bool onScreen(Vec3 world) const;
  void log(const char* what) const;

  FirstRunHints* hints_ = nullptr;

  Plan plan_;
  double pendingSince_ = -1.0;   // when the screen first asked for something else
  double arrivedIdle_ = -1.0;    // at the goal with nothing happening since then
  std::optional<Vec3> backOff_;  // a step back before trying the same target again
  bool retreated_ = false;       // stepped back once to come at the target straight
  bool tapped_ = false;

  double changedAt_ = -1e9;  // the HUD's counters last moved
  double workSince_ = 0.0;   // the farmer began his current swinging or casting
  bool wasWorking_ = false;
  bool busy_ = false;  // as last found by busy()
  std::array<float, 11> lastCounters_{};
};

}  // namespace otlak::autoplay
