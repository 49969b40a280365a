/*
 * Turns a source's calls into one-frame edges and a lasting held state; beginFrame has to run
 * before the frame's feeding calls, or it wipes their edges.
 */
#include "engine/input/Input.h"

namespace otlak {

bool keyFromName(std::string_view name, Key& out) {
  for (int i = 0; i < static_cast<int>(Key::Count); ++i) {
    if (name == keyName(static_cast<Key>(i))) {
      out = static_cast<Key>(i);
      return true;
    }
  }
  return false;
}

const char* keyName(Key key) {
  switch (key) {
    case Key::Delete:
      return "Delete";
    case Key::S:
      return "S";
    case Key::A:
      return "A";
    default:
      return "?";
  }
}

void Input::beginFrame() {
  pressed_ = false;
  released_ = false;
  keys_.fill(false);
}

void Input::pointerDown(Vec2 position) {
  position_ = position;
  // A repeated down while held moves the pointer but makes no second press.
  if (!held_) pressed_ = true;
  held_ = true;
}

void Input::pointerMove(Vec2 position) { position_ = position; }

void Input::pointerUp() {
  // Down and up within one frame leave both edges set and held false.
  if (held_) released_ = true;
  held_ = false;
}

void Input::pointerUp(Vec2 position) {
  position_ = position;
  pointerUp();
}

void Input::pressKey(Key key) { keys_[static_cast<std::size_t>(key)] = true; }

void Input::withholdKey(Key key) { keys_[static_cast<std::size_t>(key)] = false; }

}  // namespace otlak
