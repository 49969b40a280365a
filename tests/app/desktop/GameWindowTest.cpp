// What the window shows, read back from the X server: a frame shown by parts shows the back
// buffer's pixels in those parts (counted from the bottom row, as GL's) and, where the window
// shows frames by copying, keeps the picture shown before everywhere else; the back buffer stays
// as drawn. Runs on a virtual X display of its own (Xvfb); skips where Xvfb is not installed.

#include <gtest/gtest.h>

#if OTLAK_HAS_RENDER && OTLAK_HAS_X11

#include <GLES3/gl3.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/GameWindow.h"

#include <GLFW/glfw3.h>

// GLFW's native handles (glfw3native.h would need the XRandR headers for these two).
extern "C" Display* glfwGetX11Display(void);
extern "C" Window glfwGetX11Window(GLFWwindow* window);

namespace otlak::platform {
namespace {

// An Xvfb server for the test's life, DISPLAY pointing at it. The server picks a free display
// itself and writes its number to a pipe (-displayfd), so parallel tests never race for one.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",       "-displayfd", fd.c_str(), "-screen", "0",
                          "640x480x24", "-nolisten",  "tcp",      nullptr};
    if (posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
      pid_ = 0;
    close(fds[1]);
    std::string number;
    char c = 0;
    while (pid_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) {
      const char* old = std::getenv("DISPLAY");
      old_ = old ? old : "";
      hadOld_ = old != nullptr;
      setenv("DISPLAY", (":" + number).c_str(), 1);
      ready_ = true;
    }
  }
  ~VirtualDisplay() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (ready_) hadOld_ ? setenv("DISPLAY", old_.c_str(), 1) : unsetenv("DISPLAY");
  }
  bool ready() const { return ready_; }

 private:
  pid_t pid_ = 0;
  bool ready_ = false, hadOld_ = false;
  std::string old_;
};

struct Part {
  int x0, y0, x1, y1;
};

constexpr unsigned long kRed = 0xff0000, kGreen = 0x00ff00;

void fill(float r, float g) {
  glClearColor(r, g, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

// The window's pixel at GL's (x, y), as the X server holds it: 0xRRGGBB.
unsigned long shown(GameWindow& window, int x, int y, int height) {
  Display* display = glfwGetX11Display();
  XSync(display, False);
  XImage* image = XGetImage(display, glfwGetX11Window(window.glfwWindow()), x, height - 1 - y, 1, 1,
                            AllPlanes, ZPixmap);
  if (!image) return ~0ul;
  const unsigned long p = XGetPixel(image, 0, 0) & 0xffffff;
  XDestroyImage(image);
  return p;
}

TEST(GameWindow, ShowsTheChangedPartsOfTheBackBuffer) {
  VirtualDisplay display;
  if (!display.ready()) GTEST_SKIP() << "Xvfb did not start (is it installed?)";
  std::string error;
  auto window = GameWindow::open(WindowDef{.width = 64, .height = 48, .vsync = false}, error);
  if (!window) GTEST_SKIP() << error;
  int w = 0, h = 0;
  for (int i = 0; i < 20 && (w == 0 || h == 0); ++i) {
    window->pollEvents();
    window->framebufferSize(w, h);
  }
  ASSERT_GT(w, 16);
  ASSERT_GT(h, 16);
  const bool kept = window->keepBackBuffer();
  fill(1, 0);
  window->swapBuffers();
  EXPECT_EQ(shown(*window, w / 2, h / 2, h), kRed) << window->description();

  // A new frame, shown in two parts: the bottom-left corner and a strip along the top.
  fill(0, 1);
  const std::vector<Part> parts = {{0, 0, 8, 6}, {4, h - 3, w - 4, h}};
  window->showParts(parts);
  EXPECT_EQ(shown(*window, 1, 1, h), kGreen);
  EXPECT_EQ(shown(*window, 7, 5, h), kGreen);
  EXPECT_EQ(shown(*window, w / 2, h - 1, h), kGreen);
  const unsigned long outside = window->showsByCopying() ? kRed : kGreen;
  EXPECT_EQ(shown(*window, 8, 5, h), outside);
  EXPECT_EQ(shown(*window, 7, 6, h), outside);
  EXPECT_EQ(shown(*window, w / 2, h / 2, h), outside);
  EXPECT_EQ(shown(*window, w / 2, h - 4, h), outside);

  if (kept) {
    // The back buffer is still the frame drawn, so the next frame may redraw only a part of it.
    unsigned char px[4] = {};
    glReadPixels(w / 2, h / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[1], 255);
  }
  // Parts reaching past the window are cut to it.
  fill(1, 0);
  window->showParts(std::vector<Part>{{-10, -10, w + 10, h + 10}});
  EXPECT_EQ(shown(*window, 0, 0, h), kRed);
  EXPECT_EQ(shown(*window, w - 1, h - 1, h), kRed);
}

// A frame with a picture that shows where it sits: red, a green block at the bottom left, a blue
// strip along the top. 0xRRGGBB at GL's (x, y).
unsigned long marked(int x, int y, int w, int h) {
  if (y >= h - 4) return 0x0000ff;
  if (x < w / 2 && y < h / 3) return kGreen;
  return kRed;
}
void drawMarked(int w, int h) {
  glViewport(0, 0, w, h);
  glDisable(GL_SCISSOR_TEST);
  fill(1, 0);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, w / 2, h / 3);
  fill(0, 1);
  glScissor(0, h - 4, w, 4);
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

// Pixels of the window's whole picture that differ from the marked frame, and the first of them.
int wrongPixels(GameWindow& window, int w, int h, std::string& first) {
  Display* display = glfwGetX11Display();
  XSync(display, False);
  XImage* image = XGetImage(display, glfwGetX11Window(window.glfwWindow()), 0, 0,
                            static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!image) {
    first = "the window could not be read";
    return w * h;
  }
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned long p = XGetPixel(image, x, h - 1 - y) & 0xffffff;
      if (p != marked(x, y, w, h) && wrong++ == 0)
        first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") shows " + std::to_string(p);
    }
  XDestroyImage(image);
  return wrong;
}

// X errors counted instead of Xlib's default, which exits the process (and leaves the test's
// X server running).
int gXErrors = 0;
int countXError(Display*, XErrorEvent*) {
  ++gXErrors;
  return 0;
}

// The window grown past its first size, shrunk below it, back and grown again shows each frame
// whole and in place, drawn by parts or swapped whole.
void showsWholeFramesWhileResized(int samples) {
  VirtualDisplay display;
  if (!display.ready()) GTEST_SKIP() << "Xvfb did not start (is it installed?)";
  std::string error;
  auto window = GameWindow::open(
      WindowDef{.width = 64, .height = 48, .vsync = false, .samples = samples}, error);
  if (!window) GTEST_SKIP() << error;
  SCOPED_TRACE(window->description());
  window->keepBackBuffer();
  gXErrors = 0;
  const XErrorHandler before = XSetErrorHandler(countXError);
  struct Size {
    int w, h;
    bool byParts;
  };
  for (const Size s : {Size{64, 48, true}, Size{160, 120, true}, Size{40, 30, true},
                       Size{64, 48, false}, Size{200, 100, true}, Size{30, 60, false}}) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    glfwSetWindowSize(window->glfwWindow(), s.w, s.h);
    int w = 0, h = 0;
    for (int i = 0; i < 500 && (w != s.w || h != s.h); ++i) {
      window->waitEvents(0.01);
      window->framebufferSize(w, h);
    }
    ASSERT_EQ(w, s.w);
    ASSERT_EQ(h, s.h);
    // The first frame at a size and one after it.
    for (int frame = 0; frame < 2; ++frame) {
      drawMarked(w, h);
      if (s.byParts)
        window->showParts(std::vector<Part>{{0, 0, w, h}});
      else
        window->swapBuffers();
      std::string first;
      EXPECT_EQ(wrongPixels(*window, w, h, first), 0) << "frame " << frame << ": " << first;
      EXPECT_EQ(gXErrors, 0) << "frame " << frame;
    }
  }
  XSetErrorHandler(before);
}

// A software rasteriser's GLX window, which shows frames by copying (on a GPU: its EGL window).
TEST(GameWindow, ShowsWholeFramesWhileResized) { showsWholeFramesWhileResized(0); }

// A multisampled window is an EGL one everywhere.
TEST(GameWindow, ShowsWholeFramesWhileResizedThroughEgl) { showsWholeFramesWhileResized(4); }

// A program that fills the viewport with one colour (a new program each time: a new compile).
GLuint fillProgram(const std::string& colour) {
  const std::string vs =
      "#version 300 es\nvoid main() { vec2 p = vec2(gl_VertexID & 1, gl_VertexID >> 1) * 4.0 - "
      "1.0; gl_Position = vec4(p, 0.0, 1.0); }\n";
  const std::string fs =
      "#version 300 es\nprecision mediump float; out vec4 c; void main() { c = "
      "vec4(" +
      colour + ", 1.0); }\n";
  const GLuint program = glCreateProgram();
  for (const auto& [type, text] : {std::pair{GL_VERTEX_SHADER, vs}, {GL_FRAGMENT_SHADER, fs}}) {
    const GLuint shader = glCreateShader(type);
    const char* source = text.c_str();
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    glDeleteShader(shader);
  }
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  EXPECT_TRUE(linked);
  return program;
}

// The shader compiler's code handed back (a software rasteriser's) comes back for each new
// shader: programs compiled and drawn after each release draw what they say.
TEST(GameWindow, DrawsNewShadersAfterHandingBackTheCompilersCode) {
  VirtualDisplay display;
  if (!display.ready()) GTEST_SKIP() << "Xvfb did not start (is it installed?)";
  std::string error;
  auto window = GameWindow::open(WindowDef{.width = 32, .height = 32, .vsync = false}, error);
  if (!window) GTEST_SKIP() << error;
  SCOPED_TRACE(window->description());
  GLuint vao = 0;
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glViewport(0, 0, 8, 8);
  for (const auto& [colour, r, g, b] : {std::tuple{"1.0, 0.0, 1.0", 255, 0, 255},
                                        {"0.0, 1.0, 1.0", 0, 255, 255},
                                        {"1.0, 1.0, 0.0", 255, 255, 0}}) {
    window->releaseCompilerCode();
    const GLuint program = fillProgram(colour);
    glUseProgram(program);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    unsigned char px[4] = {};
    glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
    EXPECT_EQ(px[0], r) << colour;
    EXPECT_EQ(px[1], g) << colour;
    EXPECT_EQ(px[2], b) << colour;
    glUseProgram(0);
    glDeleteProgram(program);
  }
  glDeleteVertexArrays(1, &vao);
}

}  // namespace
}  // namespace otlak::platform

#endif
