#include "engine/physics/BoxCollider.h"

#include <cmath>

#include "engine/level/Registry.h"
#include "engine/physics/ColliderFields.h"

namespace otlak {

Vec3 BoxCollider::scaledHalfExtents() const { return 0.5f * glm::abs(size * transform().lossyScale()); }

OTLAK_REGISTER(registerBoxCollider) {
  auto b = registry.add<BoxCollider>("BoxCollider");
  addColliderFields(b);
  b.field("center", &BoxCollider::center).field("size", &BoxCollider::size);
}

}  // namespace otlak
