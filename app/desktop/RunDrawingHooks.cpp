// The renderer's part of `otlak run` and `otlak autoplay`: real screenshots, and --capture frames,
// both drawn offscreen on a context opened only when the first picture is asked for.

#include <memory>

#include "app/Commands.h"
#include "app/desktop/GlScreenCapture.h"
#include "engine/Engine.h"

namespace {

using otlak::Engine;
using otlak::app::GlScreenCapture;

GlScreenCapture* installed(Engine& engine) {
  return dynamic_cast<GlScreenCapture*>(&engine.screenCapture());
}

void attach(Engine& engine) { engine.setScreenCapture(std::make_unique<GlScreenCapture>(engine)); }

void afterFrame(Engine& engine) {
  if (GlScreenCapture* c = installed(engine)) c->service();
}

bool captureFrame(Engine& engine, const std::string& png, std::string& error) {
  GlScreenCapture* c = installed(engine);
  if (!c) {  // the game swapped the capture out: draw with a fresh one
    attach(engine);
    c = installed(engine);
  }
  return c->captureNow(png, 1, error);
}

}  // namespace

otlak::app::RunDrawing otlak::app::glRunDrawing() { return {attach, afterFrame, captureFrame}; }
