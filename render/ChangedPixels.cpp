#include "render/ChangedPixels.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "render/Frustum.h"

namespace otlak::render {

namespace {

// Two rectangles whose box adds fewer pixels than this are one pass: a pass costs about as much
// as this many pixels in walking the scene.
constexpr long long kMergeBelow = 64 * 64;
// While gathering, more rectangles than this are folded at once, so a burst of particles does
// not make the merging quadratic.
constexpr std::size_t kGatherAtMost = 16;

PixelRect whole(int width, int height) { return PixelRect{0, 0, width, height}; }

PixelRect clipped(PixelRect r, int width, int height) {
  r.x0 = std::max(r.x0, 0);
  r.y0 = std::max(r.y0, 0);
  r.x1 = std::min(r.x1, width);
  r.y1 = std::min(r.y1, height);
  return r.empty() ? PixelRect{} : r;
}

PixelRect boundsOfPoints(const Mat4& viewProjection, const Vec3* points, int n, int width,
                         int height) {
  PixelBounds box;
  for (int i = 0; i < n; ++i)
    // Seen from behind the eye a point projects anywhere; in front, the projection of what lies
    // between corners stays within their box, also where the near plane cuts it.
    if (!box.add(viewProjection * Vec4(points[i], 1.0f), width, height))
      return whole(width, height);
  const float x0 = box.x0, y0 = box.y0, x1 = box.x1, y1 = box.y1;
  // Far off screen the float is no pixel number: clamp before converting.
  auto px = [&](float v, float lo, float hi) { return static_cast<int>(std::clamp(v, lo, hi)); };
  const auto w = static_cast<float>(width), h = static_cast<float>(height);
  return clipped(
      PixelRect{px(std::floor(x0) - 1.0f, -1.0f, w), px(std::floor(y0) - 1.0f, -1.0f, h),
                px(std::ceil(x1) + 1.0f, 0.0f, w + 1.0f), px(std::ceil(y1) + 1.0f, 0.0f, h + 1.0f)},
      width, height);
}

// Gathers rectangles and keeps them few.
class Gatherer {
 public:
  Gatherer(int width, int height) : width_(width), height_(height) {}
  void add(const PixelRect& r) {
    if (r.empty() || all_) return;
    if (r == whole(width_, height_)) {
      all_ = true;
      return;
    }
    // Most boxes join one already there (the parts of one cow): grow that one.
    for (PixelRect& e : rects_)
      if (unite(e, r).area() - e.area() - r.area() < kMergeBelow) {
        e = unite(e, r);
        return;
      }
    rects_.push_back(r);
    if (rects_.size() > kGatherAtMost) fold(kGatherAtMost / 2);
  }
  std::vector<PixelRect> take() {
    if (all_) return {whole(width_, height_)};
    fold(kMaxPasses);
    return std::move(rects_);
  }

 private:
  // Merges the pair that adds the fewest pixels while there are more than `most`, or while a pair
  // adds fewer than kMergeBelow.
  void fold(std::size_t most) {
    while (rects_.size() > 1) {
      long long best = std::numeric_limits<long long>::max();
      std::size_t bi = 0, bj = 1;
      for (std::size_t i = 0; i < rects_.size(); ++i)
        for (std::size_t j = i + 1; j < rects_.size(); ++j) {
          const long long added =
              unite(rects_[i], rects_[j]).area() - rects_[i].area() - rects_[j].area();
          if (added < best) {
            best = added;
            bi = i;
            bj = j;
          }
        }
      if (rects_.size() <= most && best >= kMergeBelow) break;
      rects_[bi] = unite(rects_[bi], rects_[bj]);
      rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(bj));
    }
  }
  int width_, height_;
  bool all_ = false;
  std::vector<PixelRect> rects_;
};

// Changes of the items before `end` that lie wholly under `hidden` are not gathered.
template <typename T, typename Bounds>
void addChanged(Gatherer& g, const std::vector<T>& shown, const std::vector<T>& next, Bounds bounds,
                const PixelRect& hidden, std::size_t end) {
  auto add = [&](const std::vector<T>& list, std::size_t i) {
    const PixelRect r = bounds(list, i);
    if (i >= end || !inside(r, hidden)) g.add(r);
  };
  const std::size_t common = std::min(shown.size(), next.size());
  for (std::size_t i = 0; i < common; ++i)
    if (!same(shown[i], next[i])) {
      add(shown, i);
      add(next, i);
    }
  for (std::size_t i = common; i < shown.size(); ++i) add(shown, i);
  for (std::size_t i = common; i < next.size(); ++i) add(next, i);
}

}  // namespace

PixelRect unite(const PixelRect& a, const PixelRect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return PixelRect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
                   std::max(a.y1, b.y1)};
}

bool inside(const PixelRect& a, const PixelRect& b) {
  return a.empty() || (a.x0 >= b.x0 && a.y0 >= b.y0 && a.x1 <= b.x1 && a.y1 <= b.y1);
}

bool overlap(const PixelRect& a, const PixelRect& b) {
  return !a.empty() && !b.empty() && a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

PixelRect screenBounds(const Mat4& viewProjection, const Mat4& model, int width, int height) {
  Vec3 corners[8];
  for (int i = 0; i < 8; ++i) {
    const Vec4 local((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f, 1.0f);
    corners[i] = Vec3(model * local);
  }
  return boundsOfPoints(viewProjection, corners, 8, width, height);
}

PixelRect screenBounds(const Mat4& viewProjection, const ShadowBlob& blob, int width, int height) {
  const Vec3 c(blob.center.x, blob.center.y + ShadowBlob::kLift, blob.center.z);
  const Vec3 corners[4] = {
      c + Vec3(-blob.radius.x, 0.0f, -blob.radius.y), c + Vec3(blob.radius.x, 0.0f, -blob.radius.y),
      c + Vec3(-blob.radius.x, 0.0f, blob.radius.y), c + Vec3(blob.radius.x, 0.0f, blob.radius.y)};
  return boundsOfPoints(viewProjection, corners, 4, width, height);
}

std::vector<PixelRect> changedPixels(const RenderScene& shown,
                                     const std::vector<PixelRect>& hudShown,
                                     const RenderScene& next, const std::vector<PixelRect>& hudNext,
                                     int width, int height, const HudCover& cover) {
  if (width <= 0 || height <= 0) return {};
  const PixelRect hidden = cover.item >= 0 ? cover.pixels : PixelRect{};
  const auto all = static_cast<std::size_t>(-1);
  const bool listsMatch = hudShown.size() == shown.hud.size() && hudNext.size() == next.hud.size();
  const bool sameView =
      shown.camera.view == next.camera.view && shown.camera.projection == next.camera.projection &&
      shown.clearColor == next.clearColor && shown.lightDirection == next.lightDirection &&
      shown.lightColor == next.lightColor && shown.skyAmbient == next.skyAmbient &&
      shown.groundAmbient == next.groundAmbient && shown.groundHeight == next.groundHeight &&
      shown.screenWidth == next.screenWidth && shown.screenHeight == next.screenHeight;
  // Under a cover of the whole target only the HUD items over it can change the picture.
  const bool allHidden = cover.item >= 0 && inside(whole(width, height), hidden);
  if (!listsMatch || (!sameView && !allHidden)) return {whole(width, height)};
  Gatherer g(width, height);
  auto hudBounds = [&](const std::vector<HudItem>& list, std::size_t i) {
    return clipped(&list == &shown.hud ? hudShown[i] : hudNext[i], width, height);
  };
  const auto coverEnd = static_cast<std::size_t>(std::max(cover.item, 0));
  if (!allHidden) {
    const Mat4 vp = next.camera.projection * next.camera.view;
    addChanged(
        g, shown.meshes, next.meshes,
        [&](const std::vector<MeshInstance>& list, std::size_t i) {
          return list[i].color.w > 0.0f ? screenBounds(vp, list[i].model, width, height)
                                        : PixelRect{};
        },
        hidden, all);
    addChanged(
        g, shown.shadows, next.shadows,
        [&](const std::vector<ShadowBlob>& list, std::size_t i) {
          return screenBounds(vp, list[i], width, height);
        },
        hidden, all);
  }
  addChanged(g, shown.hud, next.hud, hudBounds, hidden, coverEnd);
  return g.take();
}

}  // namespace otlak::render
