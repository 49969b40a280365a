#pragma once
// The HUD and GUI pass: draws HudItems (widget rectangles, texts, sliders, the steering ring) with
// Dear ImGui draw lists and the bundled TTF font, on top of whatever the framebuffer holds.
// Owns its ImGui context. Needs the GL context current for its whole life.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "render/ChangedPixels.h"
#include "render/Gl.h"
#include "render/ImGuiGles3.h"
#include "render/RenderScene.h"

struct ImGuiContext;
struct ImFont;

namespace otlak::render {

class HudRenderer {
 public:
  // Loads `fontFile`; when it cannot be read, falls back to ImGui's built-in font and says why in
  // `warning`. Null with the reason in `error` when the GL side fails.
  static std::unique_ptr<HudRenderer> create(const std::filesystem::path& fontFile,
                                             std::string& error, std::string& warning);
  ~HudRenderer();
  HudRenderer(const HudRenderer&) = delete;
  HudRenderer& operator=(const HudRenderer&) = delete;

  // Draws the items, laid out in layout pixels, scaled by `scale` into a target of width x height
  // pixels (top-left origin). Returns what it asked of GL.
  GlCounts draw(const std::vector<HudItem>& items, float scale, int width, int height);
  // The same in two steps: lay the items out (nothing drawn yet), then draw that layout into the
  // bound framebuffer, with `only` just those pixels (once per part of a partly redrawn frame).
  void layout(const std::vector<HudItem>& items, float scale, int width, int height);
  GlCounts render(const PixelRect* only = nullptr);
  // The pixels each item of the last layout covers, one per item (empty for an item that draws
  // nothing).
  const std::vector<PixelRect>& itemBounds() const { return bounds_; }
  // The largest opaque plain fill of the last layout, as the whole pixels it paints over.
  const HudCover& cover() const { return cover_; }

 private:
  HudRenderer() = default;
  ImFont* fontFor(float pixels) const;  // the baked size closest above, else the largest

  ImGuiContext* context_ = nullptr;
  std::vector<ImFont*> fonts_;  // ascending baked sizes
  std::vector<float> sizes_;
  std::unique_ptr<ImGuiGles3> gles_;
  std::vector<PixelRect> bounds_;
  HudCover cover_;
  std::vector<ImGuiGles3::IndexRange> indices_;  // each item's, in the draw list
  std::vector<ImGuiGles3::IndexRange> ranges_;   // those render() draws
  int width_ = 0, height_ = 0;                   // of the last layout
  bool uploaded_ = false;                        // the last layout's vertices are in GL's buffers
};

}  // namespace otlak::render
