/*
 * Holds one wish until feed() turns it into pointer events that fit the finger's current state.
 * feed() then clears the wish, so each acts once. held_ and position_ change only there, so they
 * describe what the game was told, not what was last wished.
 */
#include "app/autoplay/BotInput.h"

namespace otlak::autoplay {

void BotInput::press(Vec2 at) {
  wish_ = Wish::Press;
  target_ = at;
}

void BotInput::dragTo(Vec2 at) {
  wish_ = Wish::Drag;
  target_ = at;
}

void BotInput::release() { wish_ = Wish::Release; }

void BotInput::hover(Vec2 at) {
  wish_ = Wish::Hover;
  target_ = at;
}

void BotInput::idle() { wish_ = Wish::None; }

void BotInput::feed(Input& input, long long /*frame*/) {
  input.setScreen(screen_);
  switch (wish_) {
    case Wish::Press:
      if (held_) input.pointerUp(position_);  // a new press needs the finger lifted first
      input.pointerDown(target_);
      position_ = target_;
      held_ = true;
      break;
    case Wish::Drag:
      // A drag with the finger up starts with a down event, so no separate press is needed first.
      if (!held_) {
        input.pointerDown(target_);
        held_ = true;
      } else {
        input.pointerMove(target_);
      }
      position_ = target_;
      break;
    case Wish::Release:
      if (held_) input.pointerUp(position_);
      held_ = false;
      break;
    case Wish::Hover:
      if (held_) input.pointerUp(position_);
      held_ = false;
      input.pointerMove(target_);
      position_ = target_;
      break;
    case Wish::None:
      break;
  }
  wish_ = Wish::None;
}

}  // namespace otlak::autoplay
