#pragma once
// Vector and rotation types shared by the whole engine, and the Euler-angle convention.
//
// +y is up, objects face +z, +x is their right. Euler angles are degrees (x pitch, y yaw, z roll)
// and compose as R = Ry * Rx * Rz about world axes (roll first, yaw last).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace otlak {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr Quat kIdentityRotation{1.0f, 0.0f, 0.0f, 0.0f};  // w, x, y, z

Quat quatFromEuler(const Vec3& degrees);   // R = Ry * Rx * Rz
Vec3 eulerFromQuat(const Quat& rotation);  // degrees, each in [0, 360)
Quat angleAxis(float degrees, const Vec3& axis);
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));  // +z along forward

float clamp01(float v);
float moveTowards(float current, float target, float maxDelta);

}  // namespace otlak
