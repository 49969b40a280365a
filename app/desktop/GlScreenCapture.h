#pragma once
// The engine's screen capture drawn for real: each request renders the frame offscreen at
// supersize x the screen size and writes a PNG at the requested path (a relative path is relative
// to the working folder). Requests made during a frame are written by service() after it, so the
// picture is the finished frame. A supersize below 1 counts as 1. Outcomes go to the engine log.

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/ScreenCapture.h"
#include "render/RenderScene.h"
#include "render/SceneCollector.h"

namespace otlak {
class Engine;
}

namespace otlak::platform {
class OffscreenGlContext;
}

namespace otlak::render {
class FrameRenderer;
}

namespace otlak::app {

class GlScreenCapture : public ScreenCapture {
 public:
  // Draws with `renderer` (not owned, outlives this); its context must be current in service().
  GlScreenCapture(Engine& engine, render::FrameRenderer& renderer);
  // Opens its own offscreen context and renderer on the first picture (headless runs).
  explicit GlScreenCapture(Engine& engine);
  ~GlScreenCapture() override;

  void capture(const std::string& fileName, int supersize) override;  // queued for service()
  // Call after every frame (after drawing it, in a window): follows the input the pictures show
  // (the steering ring) and writes every queued picture.
  void service();
  // Draws and writes one picture at once; false with the reason in `error`.
  bool captureNow(const std::string& fileName, int supersize, std::string& error);
  std::size_t pending() const { return queue_.size(); }

  // Larger pictures are refused, not attempted
  static constexpr long long kMaxPixels = 100'000'000;

 private:
  struct Request {
    std::string fileName;
    int supersize;
  };
  bool ready(std::string& error);  // a renderer with its context current

  Engine* engine_;
  render::FrameRenderer* renderer_ = nullptr;
  std::unique_ptr<platform::OffscreenGlContext> context_;
  std::unique_ptr<render::FrameRenderer> ownRenderer_;
  std::string unavailable_;           // why the offscreen context failed; not tried again
  render::SceneCollector collector_;  // its own, following every frame even when nothing is drawn
  render::RenderScene scene_;
  std::vector<Request> queue_;
};

}  // namespace otlak::app
