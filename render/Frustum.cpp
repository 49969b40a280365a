#include "render/Frustum.h"

#include <algorithm>
#include <cmath>

namespace otlak::render {

Frustum::Frustum(const Mat4& m) {
  // The clip volume's planes are sums and differences of the matrix's rows (Gribb and Hartmann).
  auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
  const Vec4 w = row(3);
  for (int axis = 0; axis < 3; ++axis) {
    planes_[axis * 2] = w + row(axis);
    planes_[axis * 2 + 1] = w - row(axis);
  }
}

bool Frustum::mayContainUnitBox(const Mat4& model) const {
  const Vec3 center(model[3]);
  const Vec3 a(model[0]), b(model[1]), c(model[2]);
  for (const Vec4& p : planes_) {
    const Vec3 n(p);
    // The box's reach towards the plane's outside: half of each edge's projection on the normal.
    const float reach =
        0.5f * (std::fabs(glm::dot(n, a)) + std::fabs(glm::dot(n, b)) + std::fabs(glm::dot(n, c)));
    if (glm::dot(n, center) + p.w < -reach) return false;
  }
  return true;
}

bool Frustum::mayContainGroundEllipse(Vec3 center, Vec2 radius) const {
  for (const Vec4& p : planes_) {
    const float reach = std::fabs(p.x) * radius.x + std::fabs(p.z) * radius.y;
    if (glm::dot(Vec3(p), center) + p.w < -reach) return false;
  }
  return true;
}

bool PixelBounds::add(const Vec4& clip, int width, int height) {
  if (!(clip.w > 1e-6f)) return false;
  const float x = (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(width);
  const float y = (clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(height);
  x0 = std::min(x0, x);
  x1 = std::max(x1, x);
  y0 = std::min(y0, y);
  y1 = std::max(y1, y);
  return true;
}

bool missesEveryPixelCentre(const Mat4& viewProjection, const Mat4& model, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  // A 64th of a pixel: llvmpipe snaps to a 256th, and the float rounding of our products against
  // the shader's is far below either.
  constexpr float kMargin = 1.0f / 64.0f;
  const Vec4 centre = viewProjection * model[3];
  const Vec4 a = viewProjection * (0.5f * model[0]), b = viewProjection * (0.5f * model[1]),
             c = viewProjection * (0.5f * model[2]);
  PixelBounds box;
  for (int i = 0; i < 8; ++i) {
    const Vec4 p = centre + ((i & 1) ? a : -a) + ((i & 2) ? b : -b) + ((i & 4) ? c : -c);
    if (!box.add(p, width, height)) return false;
  }
  // Centres lie at k + 0.5; none within [lo, hi] when the first one above lo lies beyond hi (a NaN
  // compares false: kept).
  auto none = [](float lo, float hi) {
    return std::ceil(lo - kMargin - 0.5f) > std::floor(hi + kMargin - 0.5f);
  };
  return none(box.x0, box.x1) || none(box.y0, box.y1);
}

}  // namespace otlak::render
