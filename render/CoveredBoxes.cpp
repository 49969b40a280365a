#include "render/CoveredBoxes.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace otlak::render {

namespace {

constexpr float kOverlap = 0.25f;  // how far pieces reach over their seams and into the column
constexpr float kMinCut = 1.0f;    // a hidden part narrower than this is not worth the pieces
constexpr std::size_t kMaxPieces = 8;
// A box this thin lying on the ground is a layer of it (a path, a field): its sides, a pixel high
// at the camera's distance and shaded as walls, drew a dark seam along its edges over the layer
// below. Such a slab shows its top face only, whatever the eye's side.
constexpr float kSlab = 0.25f;

// The part of [b0, b1] (a top face's extent along one axis) hiding a point seen from `eye` for
// every growth factor from s1 to s2: both ends move linearly with the factor.
void hiddenSpan(float eye, float b0, float b1, float s1, float s2, float& lo, float& hi) {
  lo = std::max(eye + (b0 - eye) * s1, eye + (b0 - eye) * s2);
  hi = std::min(eye + (b1 - eye) * s1, eye + (b1 - eye) * s2);
}

// A centre and size whose unit mesh's corners (centre -+ size / 2, as the vertex shader works
// them out) land on exactly `lo` and `hi` where `exact` asks it. False when none near is found.
bool place(float lo, float hi, bool loExact, bool hiExact, float& center, float& size) {
  const float c0 = 0.5f * (lo + hi), s0 = hi - lo;
  for (int i = 0; i < 25; ++i) {
    float c = c0, s = s0;
    for (int k = 0; k < i % 5; ++k) c = std::nextafter(c, (i % 5) % 2 ? INFINITY : -INFINITY);
    for (int k = 0; k < i / 5; ++k) s = std::nextafter(s, (i / 5) % 2 ? INFINITY : -INFINITY);
    if ((!loExact || c - 0.5f * s == lo) && (!hiExact || c + 0.5f * s == hi)) {
      center = c;
      size = s;
      return true;
    }
  }
  return false;
}

bool groundSlab(const Vec3& lo, const Vec3& hi, float ground, const Vec3& eye) {
  return hi.y - lo.y < kSlab && lo.y <= ground + 0.5f * kSlab && eye.y > hi.y;
}

bool same(const CoveredBoxes::Rect& a, const CoveredBoxes::Rect& b) {
  return a.x0 == b.x0 && a.z0 == b.z0 && a.x1 == b.x1 && a.z1 == b.z1;
}

}  // namespace

int CoveredBoxes::cut(const RenderScene& scene, const std::vector<int>& visible,
                      std::vector<DrawnMesh>& out) {
  // An opaque box not turned: its model is a scale and a translation.
  auto boxOf = [&](const MeshInstance& m, Box& b) {
    const Mat4& t = m.model;
    if (m.kind != MeshKind::Box || m.color.w < kOpaqueAlpha) return false;
    if (t[0][1] != 0.0f || t[0][2] != 0.0f || t[0][3] != 0.0f || t[1][0] != 0.0f ||
        t[1][2] != 0.0f || t[1][3] != 0.0f || t[2][0] != 0.0f || t[2][1] != 0.0f ||
        t[2][3] != 0.0f || t[3][3] != 1.0f)
      return false;
    const Vec3 size(t[0][0], t[1][1], t[2][2]);
    if (size.x <= 0.0f || size.y <= 0.0f || size.z <= 0.0f) return false;
    // The corners as the vertex shader places them.
    b = {Vec3(t[3]) - 0.5f * size, Vec3(t[3]) + 0.5f * size};
    return true;
  };
  // The eye where the view matrix puts it (the camera's own position may be its parent's frame).
  const Vec3 eye(glm::inverse(scene.camera.view)[3]);
  tops_.clear();
  for (int k = 0; k < static_cast<int>(visible.size()); ++k) {
    Box b;
    if (boxOf(scene.meshes[visible[k]], b) && b.hi.y < eye.y) tops_.push_back({k, b});
  }
  out.clear();
  int hidden = 0;
  for (int k = 0; k < static_cast<int>(visible.size()); ++k) {
    const MeshInstance& m = scene.meshes[visible[k]];
    Box a;
    if (!boxOf(m, a)) {
      out.push_back({visible[k], m.model, false});
      continue;
    }
    const bool slab = groundSlab(a.lo, a.hi, scene.groundHeight, eye);
    if (tops_.empty() && !slab) {
      out.push_back({visible[k], m.model, false});
      continue;
    }
    const bool fromAbove = slab || (eye.x > a.lo.x && eye.x < a.hi.x && eye.z > a.lo.z &&
                                    eye.z < a.hi.z && eye.y > a.hi.y);
    const Rect whole{a.lo.x, a.lo.z, a.hi.x, a.hi.z};
    rects_.assign(1, whole);
    bool cut = slab;
    for (const Top& top : tops_) {
      if (top.at <= k || top.box.hi.y <= a.hi.y) continue;
      const float d = eye.y - top.box.hi.y;
      const float s1 = (eye.y - a.hi.y) / d, s2 = (eye.y - a.lo.y) / d;
      Rect h;
      hiddenSpan(eye.x, top.box.lo.x, top.box.hi.x, s1, s2, h.x0, h.x1);
      hiddenSpan(eye.z, top.box.lo.z, top.box.hi.z, s1, s2, h.z0, h.z1);
      if (h.x1 - h.x0 < kMinCut || h.z1 - h.z0 < kMinCut) continue;
      next_.clear();
      bool changed = false;
      for (const Rect& r : rects_) {
        const Rect c{std::max(r.x0, h.x0), std::max(r.z0, h.z0), std::min(r.x1, h.x1),
                     std::min(r.z1, h.z1)};
        const bool acrossX = c.x0 == r.x0 && c.x1 == r.x1, acrossZ = c.z0 == r.z0 && c.z1 == r.z1;
        if (c.x1 - c.x0 < kMinCut || c.z1 - c.z0 < kMinCut ||
            (!fromAbove && !acrossX && !acrossZ)) {
          next_.push_back(r);
          continue;
        }
        std::array<Rect, 4> p;
        std::size_t n = 0;
        if (fromAbove || acrossZ) {
          // Strips beside the column over the whole depth.
          if (c.x0 > r.x0) p[n++] = {r.x0, r.z0, std::min(c.x0 + kOverlap, r.x1), r.z1};
          if (c.x1 < r.x1) p[n++] = {std::max(c.x1 - kOverlap, r.x0), r.z0, r.x1, r.z1};
        }
        if (fromAbove || (acrossX && !acrossZ)) {
          // Before and behind it, between those strips.
          const float x0 = std::max(c.x0 - kOverlap, r.x0), x1 = std::min(c.x1 + kOverlap, r.x1);
          if (c.z0 > r.z0) p[n++] = {x0, r.z0, x1, std::min(c.z0 + kOverlap, r.z1)};
          if (c.z1 < r.z1) p[n++] = {x0, std::max(c.z1 - kOverlap, r.z0), x1, r.z1};
        }
        // A piece as big as the rectangle saves nothing.
        if (std::any_of(p.begin(), p.begin() + n, [&](const Rect& q) { return same(q, r); }))
          n = 0, p[n++] = r;
        else
          changed = true;
        next_.insert(next_.end(), p.begin(), p.begin() + n);
      }
      if (!changed || next_.size() > kMaxPieces) continue;
      rects_.swap(next_);
      cut = true;
      if (rects_.empty()) break;
    }
    if (!cut) {
      out.push_back({visible[k], m.model, false});
      continue;
    }
    const std::size_t first = out.size();
    bool placed = true;
    for (const Rect& r : rects_) {
      Mat4 piece = m.model;
      placed = placed &&
               place(r.x0, r.x1, r.x0 == whole.x0, r.x1 == whole.x1, piece[3][0], piece[0][0]) &&
               place(r.z0, r.z1, r.z0 == whole.z0, r.z1 == whole.z1, piece[3][2], piece[2][2]);
      if (fromAbove) piece[3][1] = a.hi.y;  // the plane at the top face's height
      out.push_back({visible[k], piece, fromAbove});
    }
    if (!placed) {
      out.resize(first);
      out.push_back({visible[k], m.model, false});
      continue;
    }
    if (rects_.empty()) ++hidden;
  }
  return hidden;
}

}  // namespace otlak::render
