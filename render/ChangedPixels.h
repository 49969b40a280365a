#pragma once
// Where a frame may differ from the one a target shows, as a few rectangles of pixels, so a target
// that keeps its picture between frames (a window whose swaps preserve the back buffer) is redrawn
// only there. Every mesh, shadow and HUD item that is not the same in both frames (compared by
// place in their lists) adds the pixels it covered and the pixels it covers now; another camera,
// light, sky or screen is the whole target.

#include <vector>

#include "render/RenderScene.h"

namespace otlak::render {

// GL window pixels, origin bottom-left: [x0, x1) x [y0, y1).
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  long long area() const {
    return empty() ? 0 : static_cast<long long>(x1 - x0) * static_cast<long long>(y1 - y0);
  }
  bool operator==(const PixelRect&) const = default;
};

PixelRect unite(const PixelRect& a, const PixelRect& b);  // the box round both
bool inside(const PixelRect& a, const PixelRect& b);      // every pixel of a is one of b's
bool overlap(const PixelRect& a, const PixelRect& b);     // share a pixel

// The pixels the unit cube under `model` can cover on a width x height target, a pixel more on
// every side; the whole target when a corner is behind the eye.
PixelRect screenBounds(const Mat4& viewProjection, const Mat4& model, int width, int height);
// Likewise for a blob shadow's quad.
PixelRect screenBounds(const Mat4& viewProjection, const ShadowBlob& blob, int width, int height);

// Whole pixels an opaque HUD fill paints over: nothing drawn before it there (the 3D pass, the HUD
// items listed before it) shows.
struct HudCover {
  PixelRect pixels;
  int item = -1;  // its place in the HUD list; -1: none
};

// At most kMaxPasses rectangles (each one is a pass over the scene), none empty; none at all when
// nothing that shows changed. hudShown and hudNext: the pixels each HUD item of the frame drew
// (HudRenderer::itemBounds). `cover`: a HUD item the same in both frames whose pixels hide what
// changes under it.
std::vector<PixelRect> changedPixels(const RenderScene& shown,
                                     const std::vector<PixelRect>& hudShown,
                                     const RenderScene& next, const std::vector<PixelRect>& hudNext,
                                     int width, int height, const HudCover& cover = {});
constexpr int kMaxPasses = 4;

}  // namespace otlak::render
