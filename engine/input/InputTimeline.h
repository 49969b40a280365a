#pragma once
// A scripted input timeline, the replay format of headless runs:
//   {"screen": [1080, 1920], "events": [{"frame": 10, "pointer": "down", "x": 540, "y": 600},
//    {"frame": 40, "pointer": "up"}, {"frame": 50, "key": "Delete"}]}
// The pointer keeps its last position between events; frames count from 0 in the run.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/Input.h"

namespace otlak {

class InputTimeline : public InputSource {
 public:
  struct Event {
    long long frame = 0;
    enum Kind { Down, Move, Up, KeyPress } kind = Move;
    bool hasPosition = false;
    Vec2 position{0.0f};
    Key key = Key::Delete;
  };

  InputTimeline() = default;
  // Throws std::runtime_error naming the file (or "<timeline>"), the JSON pointer and the problem.
  static InputTimeline parse(const nlohmann::json& j, const std::string& source = "<timeline>");
  static InputTimeline load(const std::string& path);

  void add(const Event& e);  // keeps events sorted by frame, stable for equal frames
  const std::vector<Event>& events() const { return events_; }
  bool hasScreen() const { return hasScreen_; }
  Screen screen() const { return screen_; }
  void setScreen(Screen s) {
    screen_ = s;
    hasScreen_ = true;
  }

  void feed(Input& input, long long frame) override;

 private:
  std::vector<Event> events_;
  std::size_t next_ = 0;
  bool hasScreen_ = false;
  Screen screen_;
};

}  // namespace otlak
