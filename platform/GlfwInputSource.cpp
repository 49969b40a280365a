#include "platform/GlfwInputSource.h"

#include <GLFW/glfw3.h>

namespace otlak::platform {

GlfwInputSource::GlfwInputSource(GLFWwindow* window) : window_(window) {}

Vec2 GlfwInputSource::toPixels(double x, double y) const {
  int ww = 0, wh = 0, fw = 0, fh = 0;
  glfwGetWindowSize(window_, &ww, &wh);
  glfwGetFramebufferSize(window_, &fw, &fh);
  // HiDPI screens: the cursor moves in window coordinates, the game counts framebuffer pixels.
  const double sx = ww > 0 ? static_cast<double>(fw) / ww : 1.0;
  const double sy = wh > 0 ? static_cast<double>(fh) / wh : 1.0;
  return Vec2(static_cast<float>(x * sx), static_cast<float>(fh - y * sy));
}

void GlfwInputSource::mouseButton(int button, int action) {
  if (button != GLFW_MOUSE_BUTTON_LEFT) return;
  double x = 0, y = 0;
  glfwGetCursorPos(window_, &x, &y);
  if (action == GLFW_PRESS && !down_) {
    down_ = true;
    queue_.push_back(Event{Kind::Down, toPixels(x, y)});
  } else if (action == GLFW_RELEASE && down_) {
    down_ = false;
    queue_.push_back(Event{Kind::Up, toPixels(x, y)});
  }
}

void GlfwInputSource::cursorMoved(double x, double y) {
  // Only the latest position between two events matters.
  if (!queue_.empty() && queue_.back().kind == Kind::Move) {
    queue_.back().position = toPixels(x, y);
    return;
  }
  queue_.push_back(Event{Kind::Move, toPixels(x, y)});
}

void GlfwInputSource::focusLost() {
  if (!down_) return;
  down_ = false;
  double x = 0, y = 0;
  glfwGetCursorPos(window_, &x, &y);
  queue_.push_back(Event{Kind::Up, toPixels(x, y)});
}

void GlfwInputSource::key(int key, int action) {
  if (action != GLFW_PRESS) return;  // a held key repeats; only the frame it goes down counts
  Event e{Kind::Key, Vec2(0.0f)};
  switch (key) {
    case GLFW_KEY_DELETE:
      e.key = Key::Delete;
      break;
    case GLFW_KEY_S:
      e.key = Key::S;
      break;
    case GLFW_KEY_A:
      e.key = Key::A;
      break;
    default:
      return;
  }
  queue_.push_back(e);
}

void GlfwInputSource::feed(Input& input, long long /*frame*/) {
  int fw = 0, fh = 0;
  glfwGetFramebufferSize(window_, &fw, &fh);
  if (fw > 0 && fh > 0) input.setScreen(Screen{fw, fh});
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
      case Kind::Key:
        input.pressKey(e.key);
        break;
    }
  }
  queue_.clear();
}

}  // namespace otlak::platform
