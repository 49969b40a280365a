#pragma once
// Input for one frame: the primary pointer (touch or mouse button) and the keys pressed this frame,
// plus the screen size. Fed by a source once per frame (frame step 2): GLFW, browser pointer
// events, or a scripted timeline. Pointer pixels have their origin bottom-left, y up.

#include <array>
#include <cstdint>
#include <string_view>

#include "engine/core/Math.h"

namespace otlak {

enum class Key : std::uint8_t { Delete, S, A, Count };
bool keyFromName(std::string_view name, Key& out);  // "Delete", "S", "A"
const char* keyName(Key key);

struct Screen {
  int width = 1080;
  int height = 1920;
  // Safe-area insets in pixels: edges the device covers (notch, rounded corners, home bar).
  // Interface canvases lay out inside them.
  float safeLeft = 0.0f, safeRight = 0.0f, safeTop = 0.0f, safeBottom = 0.0f;
};

class Input {
 public:
  // ---- queries, valid for the whole frame ----
  Vec2 pointerPosition() const { return position_; }
  bool primaryPressed() const { return pressed_; }    // went down this frame
  bool primaryHeld() const { return held_; }          // down now (also on the pressed frame)
  bool primaryReleased() const { return released_; }  // went up this frame
  bool keyPressed(Key key) const { return keys_[static_cast<std::size_t>(key)]; }
  const Screen& screen() const { return screen_; }

  // ---- feeding, for sources ----
  void beginFrame();  // clears the this-frame edges; held and position carry over
  void pointerDown(Vec2 position);
  void pointerMove(Vec2 position);
  void pointerUp();
  void pointerUp(Vec2 position);
  void pressKey(Key key);
  void withholdKey(Key key);  // a press a source decided the game should not see
  void setScreen(Screen screen) { screen_ = screen; }

 private:
  Vec2 position_{0.0f};
  bool pressed_ = false;
  bool held_ = false;
  bool released_ = false;
  std::array<bool, static_cast<std::size_t>(Key::Count)> keys_{};
  Screen screen_;
};

// Something that feeds the input at the start of each frame.
class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual void feed(Input& input, long long frame) = 0;  // frame counts from 0 in the run
};

}  // namespace otlak
