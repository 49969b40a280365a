#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/level/Registry.h"
#include "engine/physics/ColliderFields.h"

namespace otlak {

Vec3 SphereCollider::scaledHalfExtents() const {
  const Vec3 s = glm::abs(transform().lossyScale());
  return Vec3(std::abs(radius) * std::max({s.x, s.y, s.z}));
}

OTLAK_REGISTER(registerSphereCollider) {
  auto b = registry.add<SphereCollider>("SphereCollider");
  addColliderFields(b);
  b.field("center", &SphereCollider::center).field("radius", &SphereCollider::radius);
}

}  // namespace otlak
