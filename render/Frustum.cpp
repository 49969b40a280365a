#include "render/Frustum.h"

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

}  // namespace otlak::render
