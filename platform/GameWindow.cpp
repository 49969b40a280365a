#include "platform/GameWindow.h"

#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_EGL
#include <EGL/egl.h>
#include <GLFW/glfw3native.h>

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/GlfwInputSource.h"

namespace otlak::platform {

namespace {

std::string gLastGlfwError;

void onGlfwError(int code, const char* text) {
  gLastGlfwError =
      std::string(text ? text : "unknown") + " (GLFW error " + std::to_string(code) + ")";
}

GameWindow* owner(GLFWwindow* w) { return static_cast<GameWindow*>(glfwGetWindowUserPointer(w)); }

GLFWwindow* createWindow(const WindowDef& def, bool eglContext, int samples, bool visible) {
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_CREATION_API,
                 eglContext ? GLFW_EGL_CONTEXT_API : GLFW_NATIVE_CONTEXT_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_RESIZABLE, GLFW_TRUE);
  glfwWindowHint(GLFW_VISIBLE, visible ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  glfwWindowHint(GLFW_STENCIL_BITS, 8);  // blob shadows need it
  glfwWindowHint(GLFW_SAMPLES, samples);
  GLFWmonitor* monitor = nullptr;
  int width = def.width, height = def.height;
  if (def.fullscreen) {
    monitor = glfwGetPrimaryMonitor();
    if (const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr) {
      width = mode->width;
      height = mode->height;
    }
  }
  return glfwCreateWindow(width, height, def.title.c_str(), monitor, nullptr);
}

// Mesa's llvmpipe and softpipe, SwiftShader: drawing on the CPU.
bool softwareRasteriser() {
  const auto* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const std::string name = r ? r : "";
  for (const char* s : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
    if (name.find(s) != std::string::npos) return true;
  return false;
}

// EGL first: the renderer links libGLESv2, which EGL contexts serve on every Mesa driver.
GLFWwindow* createEither(const WindowDef& def, int samples, std::string& eglError) {
  GLFWwindow* w = createWindow(def, true, samples, def.visible);
  eglError = gLastGlfwError;
  if (!w) {
    gLastGlfwError.clear();
    w = createWindow(def, false, samples, def.visible);
  }
  return w;
}

using CopySubBuffer = void (*)(void*, unsigned long, int, int, int, int);

// The current context's GLX_MESA_copy_sub_buffer with the display and drawable it needs; false,
// leaving the outputs as they were, for a context without it (any EGL context). Looked up through
// GLFW: no link to libGLX or Xlib.
bool findCopySubBuffer(CopySubBuffer& copy, void*& display, unsigned long& drawable) {
  if (!glfwExtensionSupported("GLX_MESA_copy_sub_buffer")) return false;
  auto currentDisplay = reinterpret_cast<void* (*)()>(glfwGetProcAddress("glXGetCurrentDisplay"));
  auto currentDrawable =
      reinterpret_cast<unsigned long (*)()>(glfwGetProcAddress("glXGetCurrentDrawable"));
  auto found = reinterpret_cast<CopySubBuffer>(glfwGetProcAddress("glXCopySubBufferMESA"));
  if (!currentDisplay || !currentDrawable || !found) return false;
  void* d = currentDisplay();
  const unsigned long w = currentDrawable();
  if (!d || !w) return false;
  copy = found;
  display = d;
  drawable = w;
  return true;
}

// Where LLVM's code (Mesa's shader compiler, on its software rasteriser) is mapped: only the code,
// which no one writes (the library's relocated data is private and written once, and unmapping
// would lose it). Read once: the driver and its libraries stay loaded while GLFW runs.
std::vector<std::pair<std::uintptr_t, std::size_t>> compilerCode() {
  std::vector<std::pair<std::uintptr_t, std::size_t>> ranges;
#ifdef __linux__
  std::FILE* maps = std::fopen("/proc/self/maps", "re");
  if (!maps) return ranges;
  char line[4096];
  while (std::fgets(line, sizeof line, maps)) {
    unsigned long from = 0, to = 0;
    char perms[5] = {};
    if (std::sscanf(line, "%lx-%lx %4s", &from, &to, perms) == 3 &&
        std::strcmp(perms, "r-xp") == 0 && std::strstr(line, "/libLLVM") && to > from)
      ranges.emplace_back(from, to - from);
  }
  std::fclose(maps);
#endif
  return ranges;
}

}  // namespace

std::unique_ptr<GameWindow> GameWindow::open(const WindowDef& def, std::string& error) {
  // Mesa's llvmpipe draws with a thread per core, and every thread wakes for each frame's flush
  // however little it draws: past six, a portrait window's whole frame gets no faster while a
  // frame that redraws a few parts costs more CPU. Read when the context is made; the user's own
  // setting wins.
  setenv("LP_NUM_THREADS", "6", 0);
  glfwSetErrorCallback(onGlfwError);
  gLastGlfwError.clear();
  if (!glfwInit()) {
    error = "cannot open a window: " +
            (gLastGlfwError.empty() ? std::string("GLFW failed to start") : gLastGlfwError) +
            " (is there a display? set DISPLAY or WAYLAND_DISPLAY, or use `otlak run` headless)";
    return nullptr;
  }
  std::string eglError;
  CopySubBuffer copy = nullptr;
  void* glxDisplay = nullptr;
  unsigned long glxDrawable = 0;
  // What draws is known only once a context is current. A hidden window with the platform's own
  // context and no extra samples asks first: drawing on the CPU, where extra samples cost more
  // than the rest of the frame, it is the window kept when it can copy only the parts of a frame
  // that changed (GLX_MESA_copy_sub_buffer, through shared memory where the X server offers it;
  // EGL's software swap sends the whole frame through the X server's socket every time). Asking
  // through a multisampled EGL window first left 4 MB of the rasteriser's memory behind.
  bool asked = false, software = false;
  GLFWwindow* w = nullptr;
  if (def.samples <= 0) {
    w = createWindow(def, false, 0, false);
    if (w) {
      glfwMakeContextCurrent(w);
      asked = true;
      software = softwareRasteriser();
      if (software && findCopySubBuffer(copy, glxDisplay, glxDrawable)) {
        if (def.visible) glfwShowWindow(w);
      } else {
        glfwDestroyWindow(w);
        w = nullptr;
        // GLFW keeps the probe's display, and with it a software rasteriser's threads and memory,
        // until it terminates. Not on a GPU: its display costs little, and closing the only
        // connection to a bare X server makes the server reset under the next window.
        if (software) {
          glfwTerminate();
          if (!glfwInit()) {
            error = "cannot open a window: GLFW failed to start again";
            return nullptr;
          }
        }
      }
    }
    gLastGlfwError.clear();
  }
  if (!w) {
    w = createEither(def, def.samples >= 0 ? def.samples : software ? 0 : 4, eglError);
    if (w && def.samples < 0 && !asked) {
      glfwMakeContextCurrent(w);
      if (softwareRasteriser()) {
        glfwDestroyWindow(w);
        w = createEither(def, 0, eglError);
      }
    }
  }
  if (!w) {
    error = "cannot create a window with OpenGL ES 3.0: " + eglError +
            (gLastGlfwError.empty() ? "" : "; " + gLastGlfwError);
    glfwTerminate();
    return nullptr;
  }
  std::unique_ptr<GameWindow> gw(new GameWindow());
  gw->window_ = w;
  gw->copySubBuffer_ = copy;
  gw->glxDisplay_ = glxDisplay;
  gw->glxDrawable_ = glxDrawable;
  gw->input_ = std::make_unique<GlfwInputSource>(w);
  glfwSetWindowUserPointer(w, gw.get());
  glfwMakeContextCurrent(w);
  glfwSwapInterval(def.vsync ? 1 : 0);
  glfwSetMouseButtonCallback(w, [](GLFWwindow* win, int button, int action, int) {
    owner(win)->input().mouseButton(button, action);
  });
  glfwSetCursorPosCallback(
      w, [](GLFWwindow* win, double x, double y) { owner(win)->input().cursorMoved(x, y); });
  glfwSetKeyCallback(w, [](GLFWwindow* win, int key, int, int action, int) {
    owner(win)->input().key(key, action);
  });
  glfwSetWindowFocusCallback(w, [](GLFWwindow* win, int focused) {
    if (!focused) owner(win)->input().focusLost();
  });
  glfwSetWindowRefreshCallback(w, [](GLFWwindow* win) {
    if (GameWindow* self = owner(win); self->onRefresh) self->onRefresh();
  });
  glfwGetFramebufferSize(w, &gw->fbWidth_, &gw->fbHeight_);
  gw->iconified_ = glfwGetWindowAttrib(w, GLFW_ICONIFIED) != 0;
  glfwSetFramebufferSizeCallback(w, [](GLFWwindow* win, int width, int height) {
    GameWindow* self = owner(win);
    if (width == self->fbWidth_ && height == self->fbHeight_) return;
    self->fbWidth_ = width;
    self->fbHeight_ = height;
    // Mesa's software rasteriser sizes a window's buffers anew only after a swap; until then the
    // next frame would be drawn into the old ones (and a copy of the new size from them fails in
    // the X server). A swap of the frame already shown makes the next one ask the window's size.
    if (self->showsByCopying()) glfwSwapBuffers(win);
  });
  glfwSetWindowIconifyCallback(w, [](GLFWwindow* win, int iconified) {
    GameWindow* self = owner(win);
    self->iconified_ = iconified != 0;
    if (iconified) self->input().focusLost();
    if (self->onIconify) self->onIconify(iconified != 0);
  });
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  gw->description_ = std::string(renderer ? renderer : "?") + " / " + (version ? version : "?") +
                     (copy ? ", GLX, frames shown by copying what changed" : "");
  if (softwareRasteriser()) {
    gw->compilerCode_ = compilerCode();
    // What starting the library and the context touched is not needed again.
    gw->releaseCompilerCode();
  }
  return gw;
}

GameWindow::~GameWindow() {
  if (window_) glfwDestroyWindow(window_);
  glfwTerminate();
}

void GameWindow::pollEvents() { glfwPollEvents(); }
void GameWindow::waitEvents(double seconds) { glfwWaitEventsTimeout(seconds); }
void GameWindow::waitUntil(double when) {
  for (double now = time(); now < when; now = time()) glfwWaitEventsTimeout(when - now);
}
bool GameWindow::shouldClose() const { return glfwWindowShouldClose(window_) != 0; }
void GameWindow::requestClose() { glfwSetWindowShouldClose(window_, GLFW_TRUE); }
void GameWindow::swapBuffers() {
  // A copy leaves the back buffer as it was; a swap may not.
  if (copySubBuffer_)
    copyPart(0, 0, fbWidth_, fbHeight_);
  else
    glfwSwapBuffers(window_);
}

void GameWindow::copyPart(int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, fbWidth_);
  y1 = std::min(y1, fbHeight_);
  // Flushes the drawing first, as a swap does.
  if (x1 > x0 && y1 > y0) copySubBuffer_(glxDisplay_, glxDrawable_, x0, y0, x1 - x0, y1 - y0);
}

bool GameWindow::keepBackBuffer() {
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLES, &samples);
  if (samples > 0) return false;
  if (copySubBuffer_) return true;
  // A context GLFW made natively has no EGL surface (GLFW reports that as an error; ignored).
  EGLDisplay display = glfwGetEGLDisplay();
  EGLSurface surface = glfwGetEGLSurface(window_);
  gLastGlfwError.clear();
  if (display == EGL_NO_DISPLAY || surface == EGL_NO_SURFACE) return false;
  EGLint id = 0, count = 0, types = 0;
  EGLConfig config = nullptr;
  if (!eglQuerySurface(display, surface, EGL_CONFIG_ID, &id)) return false;
  const EGLint wanted[] = {EGL_CONFIG_ID, id, EGL_NONE};
  if (!eglChooseConfig(display, wanted, &config, 1, &count) || count < 1 ||
      !eglGetConfigAttrib(display, config, EGL_SURFACE_TYPE, &types) ||
      !(types & EGL_SWAP_BEHAVIOR_PRESERVED_BIT))
    return false;
  EGLint behaviour = 0;
  return eglSurfaceAttrib(display, surface, EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED) &&
         eglQuerySurface(display, surface, EGL_SWAP_BEHAVIOR, &behaviour) &&
         behaviour == EGL_BUFFER_PRESERVED;
}

void GameWindow::releaseCompilerCode() {
#ifdef __linux__
  for (const auto& [from, size] : compilerCode_)
    madvise(reinterpret_cast<void*>(from), size, MADV_DONTNEED);
#endif
}

double GameWindow::time() const { return glfwGetTime(); }
int GameWindow::refreshRate() const {
  GLFWmonitor* monitor = glfwGetWindowMonitor(window_);
  if (!monitor) monitor = glfwGetPrimaryMonitor();
  const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
  return mode && mode->refreshRate > 0 ? mode->refreshRate : 60;
}

void GameWindow::framebufferSize(int& width, int& height) const {
  width = fbWidth_;
  height = fbHeight_;
}

}  // namespace otlak::platform
