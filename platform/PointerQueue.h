#pragma once
// The primary pointer's and the keys' events as a window or a page delivers them, replayed in order
// at the engine's input step, so a tap inside one frame still counts as a press and a release. A
// press while the pointer is down (a second finger) and a release while it is up are dropped, and
// moves between two other events fold into the latest.

#include <vector>

#include "engine/input/Input.h"

namespace otlak::platform {

class PointerQueue {
 public:
  void down(Vec2 position);
  void move(Vec2 position);
  void up(Vec2 position);
  void lift();  // focus lost: releases the pointer where it last was, so steering never sticks
  void key(Key key);
  bool isDown() const { return down_; }

  void replay(Input& input);  // and empties the queue

 private:
  enum class Kind { Down, Move, Up, Lift, Key };
  struct Event {
    Kind kind;
    Vec2 position{0.0f};
    Key key = Key::A;
  };

  std::vector<Event> queue_;
  bool down_ = false;
};

}  // namespace otlak::platform
