/*
 * Saves pictures of the engine's current scene as PNG files, at a multiple of the screen size if
 * asked. capture() only queues a request; service() empties the queue through captureNow(), which
 * checks the size, obtains a renderer from ready(), then collects, draws and writes. The renderer
 * is either the one handed in or one created with its own offscreen context on first need.
 */
#include "app/desktop/GlScreenCapture.h"

#include <algorithm>

#include "engine/Engine.h"
#include "platform/OffscreenGlContext.h"
#include "render/FrameRenderer.h"
#include "render/PngFile.h"

namespace otlak::app {

using render::FrameRenderer;

GlScreenCapture::GlScreenCapture(Engine& engine, FrameRenderer& renderer)
    : engine_(&engine), renderer_(&renderer) {}

GlScreenCapture::GlScreenCapture(Engine& engine) : engine_(&engine) {}

GlScreenCapture::~GlScreenCapture() {
  // GL objects go with their context current (without one the deletes are harmless no-ops).
  if (context_) context_->makeCurrent();
  ownRenderer_.reset();
  context_.reset();
}

void GlScreenCapture::capture(const std::string& fileName, int supersize) {
  queue_.push_back(Request{fileName, supersize});
}

// Setup is tried once: success is remembered in renderer_ and failure in unavailable_, so later
// requests fail at once with the same reason.
bool GlScreenCapture::ready(std::string& error) {
  if (renderer_) return true;
  if (!unavailable_.empty()) {
    error = unavailable_;
    return false;
  }
  std::string why;
  context_ = platform::OffscreenGlContext::create(why);
  if (context_) {
    std::string warning;
    ownRenderer_ = FrameRenderer::create(engine_->assetsDir(), why, warning);
    if (!warning.empty()) engine_->log().info(warning);
  }
  if (!context_ || !ownRenderer_) {
    unavailable_ = why;
    ownRenderer_.reset();
    context_.reset();
    error = why;
    return false;
  }
  renderer_ = ownRenderer_.get();
  return true;
}

bool GlScreenCapture::captureNow(const std::string& fileName, int supersize, std::string& error) {
  const Screen screen = engine_->input().screen();
  // Factors below 1 count as 1, and the wide type keeps the products from overflowing before the
  // limit is tested. A 1280 x 720 screen at factor 2 gives 2560 x 1440.
  const long long factor = std::max(1, supersize);
  const long long w = screen.width * factor, h = screen.height * factor;
  if (w < 1 || h < 1 || w * h > kMaxPixels) {
    error = "supersize " + std::to_string(supersize) + " on a " + std::to_string(screen.width) +
            " x " + std::to_string(screen.height) + " screen gives " + std::to_string(w) + " x " +
            std::to_string(h) + " pixels, more than the " + std::to_string(kMaxPixels) +
            " a picture may have";
    return false;
  }
  if (!ready(error)) return false;
  if (context_ && !context_->makeCurrent()) {
    error = "the offscreen GL context could not be made current";
    return false;
  }
  render::Image image;
  collector_.collect(*engine_, static_cast<int>(w), static_cast<int>(h), scene_);
  if (!renderer_->drawImage(scene_, static_cast<int>(w), static_cast<int>(h), image, error))
    return false;
  return render::writePng(fileName, image, error);
}

void GlScreenCapture::service() {
  // The collector observes on every call, even when no picture is queued.
  collector_.observe(*engine_);
  if (queue_.empty()) return;
  std::vector<Request> requests;
  // Swapping empties queue_ before any drawing, so a request added meanwhile waits for the next
  // call and cannot invalidate the loop.
  requests.swap(queue_);
  for (const Request& r : requests) {
    std::string error;
    if (captureNow(r.fileName, r.supersize, error))
      engine_->log().info("screenshot saved: " + r.fileName);
    else
      engine_->log().error("screenshot " + r.fileName + " not saved: " + error);
  }
}

}  // namespace otlak::app
