#pragma once
// The autoplay bot's finger: an InputSource that turns the bot's wishes for the next frame into
// the same pointer events a touch screen gives (down, move, up). Nothing else reaches the game.

#include "engine/core/Math.h"
#include "engine/input/Input.h"

namespace otlak::autoplay {

class BotInput : public InputSource {
 public:
  explicit BotInput(Screen screen) : screen_(screen) {}

  // ---- wishes, each for the next frame (the last call before the frame wins) ----
  void press(Vec2 at);   // finger down at a point (pixels, origin bottom-left)
  void dragTo(Vec2 at);  // finger held, moved to a point
  void release();        // finger up where it is
  void hover(Vec2 at);   // finger up, resting over a point (moves the pointer only)
  void idle();           // nothing new: a held finger stays, a lifted one stays lifted

  // ---- state ----
  bool held() const { return held_; }  // the finger is down after the wishes fed so far
  Vec2 position() const { return position_; }
  const Screen& screen() const { return screen_; }
  void setScreen(Screen screen) { screen_ = screen; }  // a resized canvas or window

  void feed(Input& input, long long frame) override;

 private:
  enum class Wish { None, Press, Drag, Release, Hover };
  Screen screen_;
  Wish wish_ = Wish::None;
  Vec2 target_{0.0f};
  Vec2 position_{0.0f};
  bool held_ = false;
};

}  // namespace otlak::autoplay
