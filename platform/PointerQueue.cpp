/*
 * Filters pointer and key events on arrival, then hands them to Input in that order. The pressed
 * state follows the queued events and outlives a replay, so a press in one frame pairs with a
 * release in a later one.
 */
#include "platform/PointerQueue.h"

namespace otlak::platform {

void PointerQueue::down(Vec2 position) {
  if (down_) return;
  down_ = true;
  queue_.push_back(Event{Kind::Down, position});
}

void PointerQueue::move(Vec2 position) {
  // Only the last entry is folded: moves a, b, then a press, then move c replay as b, press, c.
  if (!queue_.empty() && queue_.back().kind == Kind::Move) {
    queue_.back().position = position;
    return;
  }
  queue_.push_back(Event{Kind::Move, position});
}

void PointerQueue::up(Vec2 position) {
  if (!down_) return;
  down_ = false;
  queue_.push_back(Event{Kind::Up, position});
}

void PointerQueue::lift() {
  if (!down_) return;
  down_ = false;
  queue_.push_back(Event{Kind::Lift});
}

void PointerQueue::key(Key key) { queue_.push_back(Event{Kind::Key, Vec2(0.0f), key}); }

void PointerQueue::replay(Input& input) {
  for (const Event& e : queue_) {
    switch (e.kind) {
      case Kind::Down:
        input.pointerDown(e.position);
        break;
      case Kind::Move:
        input.pointerMove(e.position);
        break;
      case Kind::Up:
        input.pointerUp(e.position);
        break;
      case Kind::Lift:
        input.pointerUp();
        break;
      case Kind::Key:
        input.pressKey(e.key);
        break;
    }
  }
  queue_.clear();
}

}  // namespace otlak::platform
