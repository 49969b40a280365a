/*
 * Keeps a sphere round under uneven or mirrored scale: radius 0.5 at scale (1, -3, 2) gives 1.5 on
 * every axis.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace otlak {

Vec3 SphereCollider::scaledHalfExtents() const {
  const Vec3 s = glm::abs(transform().lossyScale());
  return Vec3(std::abs(radius) * std::max({s.x, s.y, s.z}));
}

}  // namespace otlak
