#pragma once
// The level fields every collider type shares, added to each concrete type's registration.

#include "engine/level/Registry.h"
#include "engine/physics/Collider.h"

namespace otlak {

template <class T>
void addColliderFields(TypeBuilder<T>& b) {
  // Base members seen as members of T, which is what the registry's field() takes.
  b.field("isTrigger", static_cast<bool T::*>(&Collider::isTrigger))
      .field("friction", static_cast<float T::*>(&Collider::friction))
      .field("restitution", static_cast<float T::*>(&Collider::restitution));
}

}  // namespace otlak
