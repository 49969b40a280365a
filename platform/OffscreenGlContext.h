#pragma once
// An OpenGL ES 3.0 context with no window and no display server, for headless frames, screenshots
// in `otlak run` and benchmarks. Mesa's surfaceless platform first, then the default EGL display
// with a 1x1 pbuffer. Draw into a framebuffer object; there is no default framebuffer to show.

#include <memory>
#include <string>

namespace otlak::platform {

class OffscreenGlContext {
 public:
  // Creates the context and makes it current on this thread; null with the reason in `error`.
  static std::unique_ptr<OffscreenGlContext> create(std::string& error);
  ~OffscreenGlContext();  // releases the context (current or not)
  OffscreenGlContext(const OffscreenGlContext&) = delete;
  OffscreenGlContext& operator=(const OffscreenGlContext&) = delete;

  bool makeCurrent();  // true when current on this thread
  // "llvmpipe ... / OpenGL ES 3.2 ..."
  const std::string& description() const { return description_; }

 private:
  OffscreenGlContext() = default;
  void* display_ = nullptr;
  void* context_ = nullptr;
  void* surface_ = nullptr;  // the pbuffer, when surfaceless was not available
  std::string description_;
};

}  // namespace otlak::platform
