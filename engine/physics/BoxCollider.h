#pragma once
// An axis-aligned box in its object's space, rotated and scaled with the object.
// Level fields: "center", "size", and the Collider fields.

#include "engine/physics/Collider.h"

namespace otlak {

class BoxCollider : public Collider {
 public:
  Vec3 center{0.0f};  // in object space, before scaling
  Vec3 size{1.0f};    // full edge lengths in object space, before scaling

  Shape shape() const override { return Shape::Box; }
  Vec3 localCenter() const override { return center; }
  Vec3 localSize() const override { return size; }
  Vec3 scaledHalfExtents() const override;  // 0.5 * |size * lossyScale|
};

}  // namespace otlak
