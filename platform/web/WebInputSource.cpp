#include "platform/web/WebInputSource.h"

namespace otlak::platform {

void WebInputSource::feed(Input& input, long long) {
  input.setScreen(Screen{width_, height_});
  events_.replay(input);
}

void WebInputSource::setCanvasSize(int width, int height) {
  if (width > 0) width_ = width;
  if (height > 0) height_ = height;
}

void WebInputSource::pointer(PointerKind kind, float x, float y) {
  const Vec2 p = toEngine(x, y);
  switch (kind) {
    case PointerKind::Down:
      events_.down(p);  // a second finger while the first is down is not the primary
      break;
    case PointerKind::Move:
      events_.move(p);
      break;
    case PointerKind::Up:
    case PointerKind::Cancel:
      events_.up(p);
      break;
  }
}

void WebInputSource::key(Key key) { events_.key(key); }

// Where the finger was stays the pointer position
void WebInputSource::lostFocus() { events_.lift(); }

}  // namespace otlak::platform
