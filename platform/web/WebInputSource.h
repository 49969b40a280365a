#pragma once
// Feeds the engine's input from the page's pointer and key events. The page reports the primary
// pointer only (the first finger, or the mouse's main button) in canvas pixels with the origin
// top-left; events are queued as the browser delivers them and replayed in order at the engine's
// input step, so a tap inside one frame still counts as a press and a release.

#include <vector>

#include "engine/input/Input.h"

namespace otlak::platform {

class WebInputSource : public InputSource {
 public:
  enum class PointerKind { Down = 0, Move = 1, Up = 2, Cancel = 3 };

  // ---- InputSource ----
  void feed(Input& input, long long frame) override;  // replays the queue; sets the screen size

  // ---- from the page ----
  void setCanvasSize(int width, int height);         // drawing-buffer pixels
  void pointer(PointerKind kind, float x, float y);  // canvas pixels, origin top-left, y down
  void key(Key key);
  void lostFocus();  // page hidden or blurred: lifts the finger so steering never sticks

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  enum class Kind { Down, Move, Up, Lift, Key };
  struct Event {
    Kind kind;
    Vec2 position{0.0f};
    Key key = Key::A;
  };
  Vec2 toEngine(float x, float y) const { return Vec2(x, static_cast<float>(height_) - y); }

  std::vector<Event> queue_;
  int width_ = 540;
  int height_ = 960;
  bool down_ = false;
};

}  // namespace otlak::platform
