#pragma once
// Feeds the engine's input from the page's pointer and key events. The page reports the primary
// pointer only (the first finger, or the mouse's main button) in canvas pixels with the origin
// top-left; events are queued as the browser delivers them and replayed at the engine's input step
// (PointerQueue).

#include "engine/input/Input.h"
#include "platform/PointerQueue.h"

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
  Vec2 toEngine(float x, float y) const { return Vec2(x, static_cast<float>(height_) - y); }

  PointerQueue events_;
  int width_ = 540;
  int height_ = 960;
};

}  // namespace otlak::platform
