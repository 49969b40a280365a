#include "engine/core/Math.h"

#include <algorithm>
#include <cmath>

namespace otlak {

Quat angleAxis(float degrees, const Vec3& axis) {
  return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quat quatFromEuler(const Vec3& degrees) {
  const Quat qx = angleAxis(degrees.x, Vec3(1, 0, 0));
  const Quat qy = angleAxis(degrees.y, Vec3(0, 1, 0));
  const Quat qz = angleAxis(degrees.z, Vec3(0, 0, 1));
  return qy * qx * qz;
}

namespace {
float wrapDegrees(float d) {
  d = std::fmod(d, 360.0f);
  if (d < 0) d += 360.0f;
  // Values a hair below 360 read as 0, so round trips of whole angles stay whole.
  if (d >= 359.9995f) d = 0.0f;
  return d;
}
}  // namespace

Vec3 eulerFromQuat(const Quat& q) {
  // For R = Ry * Rx * Rz: m[2][1] (row 1, col 2 in math notation) = -sin(x).
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // glm is column-major: m[col][row].
  const float sx = -m[2][1];
  float x, y, z;
  if (std::abs(sx) < 0.99999f) {
    x = std::asin(std::clamp(sx, -1.0f, 1.0f));
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: pitch is +-90 degrees, fold roll into yaw.
    x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.0f;
  }
  return Vec3(wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)),
              wrapDegrees(glm::degrees(z)));
}

Quat lookRotation(const Vec3& forward, const Vec3& up) {
  const float len = glm::length(forward);
  if (len < 1e-6f) return kIdentityRotation;
  const Vec3 f = forward / len;
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m;
  m[0] = r;
  m[1] = u;
  m[2] = f;
  return glm::normalize(glm::quat_cast(m));
}

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

float moveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace otlak
