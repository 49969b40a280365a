#pragma once
// One whole frame on screen or offscreen: the 3D pass, then the HUD and GUI pass on top. The
// window, screenshots and headless captures all draw through this. Needs the GL context current
// for its whole life.

#include <filesystem>
#include <memory>
#include <string>

#include "render/Framebuffer.h"
#include "render/HudRenderer.h"
#include "render/RenderScene.h"
#include "render/SceneCollector.h"
#include "render/SceneRenderer.h"

namespace otlak {
class Engine;
}

namespace otlak::render {

struct FrameStats {
  SceneStats scene;
  GlCounts hud;
  int passes = 0;             // parts of the target drawn (1: all of it; 0: nothing changed)
  long long drawnPixels = 0;  // in those parts
  int drawCalls() const { return scene.gl.drawCalls + hud.drawCalls; }
  int stateChanges() const { return scene.gl.stateChanges + hud.stateChanges; }
  long long uploadedBytes() const { return scene.gl.uploadedBytes + hud.uploadedBytes; }
};

class FrameRenderer {
 public:
  // Compiles the shaders and bakes the font from assetsDir/fonts. Null with the reason in `error`;
  // a font problem is only a `warning` (the built-in font is used).
  static std::unique_ptr<FrameRenderer> create(const std::filesystem::path& assetsDir,
                                               std::string& error, std::string& warning);
  ~FrameRenderer();
  FrameRenderer(const FrameRenderer&) = delete;
  FrameRenderer& operator=(const FrameRenderer&) = delete;

  // ---- drawing into the bound framebuffer (width x height pixels) ----
  void render(Engine& engine, int width, int height);          // the engine's current frame
  void draw(const RenderScene& scene, int width, int height);  // a prepared scene
  // The engine's current frame unless it is the same picture, at the same size, as the last one
  // this drew (a window whose shown frame stays up needs no new one); true when it drew.
  bool renderIfChanged(Engine& engine, int width, int height);
  // The target of renderIfChanged keeps what was drawn into it (a window whose swaps preserve the
  // back buffer): redraw only the pixels where the frame changed.
  void redrawChangedOnly(bool on) { changedOnly_ = on; }
  // What an opaque HUD fill paints over, and meshes that cover no pixel centre, are neither sent
  // nor redrawn when they change (on by default; off only to show that this changes nothing).
  void leaveOutUnseen(bool on) {
    leaveOutUnseen_ = on;
    scene_->leaveOutUnseen(on);
  }
  // The next renderIfChanged draws (the window was exposed)
  void forgetShown() { shownWidth_ = 0; }

  // ---- offscreen, read back (top row first) ----
  bool renderImage(Engine& engine, int width, int height, Image& out, std::string& error);
  bool drawImage(const RenderScene& scene, int width, int height, Image& out, std::string& error);

  const FrameStats& stats() const { return stats_; }  // of the last frame drawn
  // Where the last frame drawn may differ from the one before it: the parts renderIfChanged drew
  // (none when it drew nothing), the whole target after any other draw.
  const std::vector<PixelRect>& drawnParts() const { return drawn_; }
  SceneCollector& collector() { return collector_; }

 private:
  FrameRenderer() = default;
  bool bindOffscreen(int width, int height, std::string& error);
  float hudScale(const RenderScene& scene, int width) const;
  void drawPart(const RenderScene& scene, int width, int height, const PixelRect* only);

  std::unique_ptr<SceneRenderer> scene_;
  std::unique_ptr<HudRenderer> hud_;
  std::unique_ptr<Framebuffer> offscreen_;  // kept while the size stays the same
  SceneCollector collector_;
  RenderScene frame_;                // reused every frame
  RenderScene shown_;                // the last frame renderIfChanged drew
  std::vector<PixelRect> shownHud_;  // the pixels of its HUD items
  HudCover shownCover_;              // and what its opaque HUD fill painted over
  int shownWidth_ = 0, shownHeight_ = 0;
  bool changedOnly_ = false;
  bool leaveOutUnseen_ = true;
  FrameStats stats_;
  std::vector<PixelRect> drawn_;
};

}  // namespace otlak::render
