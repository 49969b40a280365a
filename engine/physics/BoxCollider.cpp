/*
 * Turns a box's size into world half extents: size 2 at scale -3 gives 3.
 */
#include "engine/physics/BoxCollider.h"

#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace otlak {

Vec3 BoxCollider::scaledHalfExtents() const {
  return 0.5f * glm::abs(size * transform().lossyScale());
}

}  // namespace otlak
