#include "platform/web/WebInputSource.h"

namespace otlak::platform {

void WebInputSource::feed(Input& input, long long) {
  input.setScreen(Screen{width_, height_});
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

void WebInputSource::setCanvasSize(int width, int height) {
  if (width > 0) width_ = width;
  if (height > 0) height_ = height;
}

void WebInputSource::pointer(PointerKind kind, float x, float y) {
  const Vec2 p = toEngine(x, y);
  switch (kind) {
    case PointerKind::Down:
      if (down_) return;  // a second finger while the first is down is not the primary
      down_ = true;
      queue_.push_back(Event{Kind::Down, p});
      break;
    case PointerKind::Move:
      // Only the latest position between two other events matters.
      if (!queue_.empty() && queue_.back().kind == Kind::Move) {
        queue_.back().position = p;
        return;
      }
      queue_.push_back(Event{Kind::Move, p});
      break;
    case PointerKind::Up:
    case PointerKind::Cancel:
      if (!down_) return;
      down_ = false;
      queue_.push_back(Event{Kind::Up, p});
      break;
  }
}

void WebInputSource::key(Key key) { queue_.push_back(Event{Kind::Key, Vec2(0.0f), key}); }

void WebInputSource::lostFocus() {
  if (!down_) return;
  down_ = false;
  queue_.push_back(Event{Kind::Lift});  // where the finger was stays the pointer position
}

}  // namespace otlak::platform
