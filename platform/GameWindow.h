#pragma once
// The desktop window: a GLFW window with an OpenGL ES 3.0 context (through EGL where GLFW offers
// it; through GLX on a software rasteriser that can copy parts of a frame to the window), portrait
// by default, resizable or fullscreen. Owns GLFW for its lifetime: one window per
// process. Events reach the window's GlfwInputSource and its iconify callback.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct GLFWwindow;

namespace otlak::platform {

class GlfwInputSource;

struct WindowDef {
  int width = 540;  // window size in screen coordinates (ignored when fullscreen)
  int height = 960;
  bool fullscreen = false;  // the primary monitor at its current video mode
  bool visible = true;
  bool vsync = true;  // swaps wait for the display's refresh where the driver can
  // Multisampling of the window's buffers: 0 none, -1 four unless the GL is a software
  // rasteriser, where the extra samples cost more than the rest of the frame.
  int samples = -1;
  std::string title = "Otlak";
};

class GameWindow {
 public:
  // Opens the window and makes its context current; null with the reason in `error` (no display,
  // no OpenGL ES 3.0). Never exits the process.
  static std::unique_ptr<GameWindow> open(const WindowDef& def, std::string& error);
  ~GameWindow();  // closes the window and terminates GLFW
  GameWindow(const GameWindow&) = delete;
  GameWindow& operator=(const GameWindow&) = delete;

  // ---- the loop ----
  void pollEvents();                // dispatches pending events to the input source and callbacks
  void waitEvents(double seconds);  // sleeps until an event arrives or the time passes
  void waitUntil(double when);      // sleeps until time() reaches `when`, dispatching events
  bool shouldClose() const;         // the user closed the window (or requestClose() was called)
  void requestClose();
  void swapBuffers();  // shows the whole frame drawn
  // Shows the frame drawn where it may differ from the one shown: `parts` in GL window pixels,
  // [x0, x1) x [y0, y1) from the bottom left (any type with those int members). A window that
  // shows frames by copying copies only those; another swaps the whole frame.
  template <class Parts>
  void showParts(const Parts& parts) {
    if (!copySubBuffer_) return swapBuffers();
    for (const auto& p : parts) copyPart(p.x0, p.y0, p.x1, p.y1);
  }
  // Asks for a back buffer that stays as drawn once shown, so a frame may redraw only what
  // changed; true when the window keeps it: a window that shows frames by copying from its back
  // buffer (a software rasteriser's GLX window with GLX_MESA_copy_sub_buffer), or an EGL window
  // whose swaps preserve it. Never on a multisampled window.
  bool keepBackBuffer();
  bool showsByCopying() const { return copySubBuffer_ != nullptr; }
  double time() const;      // seconds since GLFW started (monotonic)
  int refreshRate() const;  // of the monitor the window is on (the primary one), 60 if unknown
  // On a software rasteriser (Mesa's llvmpipe), hands back the pages of its shader compiler's
  // code (LLVM's) that this process has mapped: most are touched only when the library starts and
  // when a new shader is compiled, yet the kernel maps them in blocks of 64 kB or more around each
  // page touched and counts them as the process's memory until it exits. They are clean pages of
  // the file, so the next compile maps them again from the page cache. Does nothing elsewhere.
  void releaseCompilerCode();

  // ---- state ----
  // Kept from GLFW's callbacks: asking the display server every frame is a round trip each.
  void framebufferSize(int& width, int& height) const;  // pixels of the default framebuffer
  bool iconified() const { return iconified_; }
  std::function<void(bool iconified)> onIconify;  // called from pollEvents/waitEvents
  std::function<void()> onRefresh;  // the shown picture was lost (exposed, resized): draw anew
  GlfwInputSource& input() { return *input_; }
  const std::string& description() const { return description_; }  // GL renderer / version
  GLFWwindow* glfwWindow() const { return window_; }               // for GLFW's native handles

 private:
  GameWindow() = default;
  void copyPart(int x0, int y0, int x1, int y1);
  GLFWwindow* window_ = nullptr;
  // GLX_MESA_copy_sub_buffer of the window's context, or null.
  void (*copySubBuffer_)(void* display, unsigned long drawable, int x, int y, int width,
                         int height) = nullptr;
  void* glxDisplay_ = nullptr;
  unsigned long glxDrawable_ = 0;
  std::unique_ptr<GlfwInputSource> input_;
  std::string description_;
  int fbWidth_ = 0, fbHeight_ = 0;
  bool iconified_ = false;
  std::vector<std::pair<std::uintptr_t, std::size_t>> compilerCode_;  // see releaseCompilerCode
};

}  // namespace otlak::platform
