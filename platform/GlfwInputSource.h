#pragma once
// Feeds the engine's input from a GLFW window: the left mouse button (or an emulated touch) is the
// finger, and Delete, S and A are the game's keys. Events are queued as GLFW delivers them and
// replayed at the engine's input step (PointerQueue). Positions are framebuffer pixels with the
// origin bottom-left.

#include "engine/input/Input.h"
#include "platform/PointerQueue.h"

struct GLFWwindow;

namespace otlak::platform {

class GlfwInputSource : public InputSource {
 public:
  // Not owned; GameWindow forwards its callbacks here
  explicit GlfwInputSource(GLFWwindow* window);

  // ---- InputSource ----
  void feed(Input& input, long long frame) override;  // replays the queue; sets the screen size

  // ---- from GLFW callbacks ----
  void mouseButton(int button, int action);
  void cursorMoved(double x, double y);  // window coordinates, origin top-left
  void key(int key, int action);
  void focusLost();  // lifts the finger, so steering never sticks after alt-tab

 private:
  Vec2 toPixels(double x, double y) const;  // window coordinates to framebuffer pixels, y up

  GLFWwindow* window_;
  PointerQueue events_;
};

}  // namespace otlak::platform
