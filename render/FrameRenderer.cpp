/*
 * Draws a frame as the 3D scene with the HUD over it, whole or one rectangle at a time. Every pass
 * ends in drawPart, which needs the HUD laid out beforehand: the layout yields the cover that
 * culling uses and the geometry the HUD pass sends. renderIfChanged compares the collected frame
 * with the last one it drew, kept in the shown members. The other ways of drawing leave those
 * members alone, so a screenshot in between does not upset the comparison.
 */
#include "render/FrameRenderer.h"

#include <utility>

namespace otlak::render {

std::unique_ptr<FrameRenderer> FrameRenderer::create(const std::filesystem::path& assetsDir,
                                                     std::string& error, std::string& warning) {
  // The constructor is private, so std::make_unique cannot reach it.
  std::unique_ptr<FrameRenderer> r(new FrameRenderer());
  r->scene_ = SceneRenderer::create(error);
  if (!r->scene_) return nullptr;
  r->hud_ = HudRenderer::create(assetsDir / "fonts" / "DejaVuSans.ttf", error, warning);
  if (!r->hud_) return nullptr;
  return r;
}

FrameRenderer::~FrameRenderer() = default;

void FrameRenderer::render(Engine& engine, int width, int height) {
  collector_.collect(engine, width, height, frame_);
  draw(frame_, width, height);
}

bool FrameRenderer::renderIfChanged(Engine& engine, int width, int height) {
  collector_.collect(engine, width, height, frame_);
  // forgetShown sets the shown width to 0, so no real size matches and the whole target is drawn.
  const bool sameSize = width == shownWidth_ && height == shownHeight_;
  if (sameSize && sameFrame(frame_, shown_)) {
    drawn_.clear();
    return false;
  }
  hud_->layout(frame_.hud, hudScale(frame_, width), width, height);
  stats_ = {};
  const HudCover& cover = hud_->cover();
  if (changedOnly_ && sameSize) {
    // What changes under an opaque HUD fill that both frames have in the same place never shows.
    HudCover both;
    // With no cover the item is -1 and this index is huge; the tests below check the sign and the
    // old list's size before indexing. The new list needs no check, as the item was numbered from
    // it by the layout above.
    const auto c = static_cast<std::size_t>(cover.item);
    if (leaveOutUnseen_ && cover.item >= 0 && cover.item == shownCover_.item &&
        cover.pixels == shownCover_.pixels && c < shown_.hud.size() &&
        same(shown_.hud[c], frame_.hud[c]))
      both = cover;
    // Each part is drawn whole (the 3D pass, then the HUD over it), so parts may overlap.
    scene_->cull(frame_, width, height, cover.pixels);
    drawn_ = changedPixels(shown_, shownHud_, frame_, hud_->itemBounds(), width, height, both);
    for (const PixelRect& r : drawn_) drawPart(frame_, width, height, &r);
  } else {
    drawPart(frame_, width, height, nullptr);
  }
  // The next collect refills every field of frame_, so the shown frame is kept by swapping.
  std::swap(shown_, frame_);
  // Still this frame's bounds: they live in the HUD renderer, which the swap does not touch.
  shownHud_ = hud_->itemBounds();
  shownCover_ = hud_->cover();
  shownWidth_ = width;
  shownHeight_ = height;
  // A change that reaches no pixel leaves zero passes: false is returned, yet the new frame is
  // remembered.
  return stats_.passes > 0;
}

void FrameRenderer::draw(const RenderScene& scene, int width, int height) {
  hud_->layout(scene.hud, hudScale(scene, width), width, height);
  stats_ = {};
  drawPart(scene, width, height, nullptr);
}

// Only widths count: a 3840 pixel target for a 1920 pixel screen gives 2.
float FrameRenderer::hudScale(const RenderScene& scene, int width) const {
  // The HUD was laid out for the screen; a bigger target (a supersized screenshot) scales it up.
  return scene.screenWidth > 0 ? static_cast<float>(width) / static_cast<float>(scene.screenWidth)
                               : 1.0f;
}

void FrameRenderer::drawPart(const RenderScene& scene, int width, int height,
                             const PixelRect* only) {
  // For a part the caller has culled already, once for all parts.
  if (!only) scene_->cull(scene, width, height, hud_->cover().pixels);
  scene_->draw(scene, width, height, only);
  const SceneStats& s = scene_->stats();
  stats_.scene.gl.drawCalls += s.gl.drawCalls;
  stats_.scene.gl.stateChanges += s.gl.stateChanges;
  stats_.scene.gl.uploadedBytes += s.gl.uploadedBytes;
  stats_.scene.instances += s.instances;
  stats_.scene.culled += s.culled;
  stats_.scene.shadows += s.shadows;
  // The HUD's vertices are uploaded by the first pass after a layout, so later parts add draw
  // calls but no bytes.
  const GlCounts h = hud_->render(only);
  stats_.hud.drawCalls += h.drawCalls;
  stats_.hud.stateChanges += h.stateChanges;
  stats_.hud.uploadedBytes += h.uploadedBytes;
  ++stats_.passes;
  stats_.drawnPixels += only ? only->area() : static_cast<long long>(width) * height;
  if (!only) drawn_.assign(1, PixelRect{0, 0, width, height});
}

bool FrameRenderer::bindOffscreen(int width, int height, std::string& error) {
  if (!offscreen_ || offscreen_->width() != width || offscreen_->height() != height) {
    // Frees the old target before allocating the new one; after a failure the pointer stays null
    // and the next call tries again.
    offscreen_.reset();
    offscreen_ = Framebuffer::create(width, height, error);
    if (!offscreen_) return false;
  }
  offscreen_->bind();
  return true;
}

bool FrameRenderer::renderImage(Engine& engine, int width, int height, Image& out,
                                std::string& error) {
  collector_.collect(engine, width, height, frame_);
  return drawImage(frame_, width, height, out, error);
}

bool FrameRenderer::drawImage(const RenderScene& scene, int width, int height, Image& out,
                              std::string& error) {
  GLint previous = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
  if (!bindOffscreen(width, height, error)) return false;
  draw(scene, width, height);
  out = offscreen_->read();
  // Restored before the error check, so both exits below leave the caller's framebuffer bound.
  glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
  if (std::string e = takeGlErrors(); !e.empty()) {
    error =
        "drawing a " + std::to_string(width) + " x " + std::to_string(height) + " picture: " + e;
    return false;
  }
  // A huge screenshot should not stay in memory after it is written.
  if (static_cast<long long>(width) * height > 4096LL * 4096LL) offscreen_.reset();
  // A target of exactly 4096 x 4096 is kept for the next picture; a larger one is allocated anew
  // each time.
  return true;
}

}  // namespace otlak::render
