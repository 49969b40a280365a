/*
 * Turns GLFW callbacks into queued pointer and key events, converting cursor positions to
 * framebuffer pixels as they arrive. The queue is played into the engine's input when feed runs,
 * after the screen size has been refreshed.
 */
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
  // y flips after scaling: with a 540x960 window on a 1080x1920 framebuffer, cursor (100, 200)
  // gives (200, 1920 - 400) = (200, 1520).
  return Vec2(static_cast<float>(x * sx), static_cast<float>(fh - y * sy));
}

void GlfwInputSource::mouseButton(int button, int action) {
  if (button != GLFW_MOUSE_BUTTON_LEFT) return;
  double x = 0, y = 0;
  glfwGetCursorPos(window_, &x, &y);
  if (action == GLFW_PRESS) {
    events_.down(toPixels(x, y));
  } else if (action == GLFW_RELEASE) {
    events_.up(toPixels(x, y));
  }
}

void GlfwInputSource::cursorMoved(double x, double y) { events_.move(toPixels(x, y)); }

void GlfwInputSource::focusLost() {
  // With no finger down there is nothing to lift, so no stray release is queued.
  if (!events_.isDown()) return;
  double x = 0, y = 0;
  glfwGetCursorPos(window_, &x, &y);
  events_.up(toPixels(x, y));
}

void GlfwInputSource::key(int key, int action) {
  if (action != GLFW_PRESS) return;  // a held key repeats; only the frame it goes down counts
  switch (key) {
    case GLFW_KEY_DELETE:
      events_.key(Key::Delete);
      break;
    case GLFW_KEY_S:
      events_.key(Key::S);
      break;
    case GLFW_KEY_A:
      events_.key(Key::A);
      break;
    default:
      break;
  }
}

void GlfwInputSource::feed(Input& input, long long /*frame*/) {
  int fw = 0, fh = 0;
  glfwGetFramebufferSize(window_, &fw, &fh);
  // A minimised window can report 0x0; the previous screen size then stays in force.
  if (fw > 0 && fh > 0) input.setScreen(Screen{fw, fh});
  events_.replay(input);
}

}  // namespace otlak::platform
