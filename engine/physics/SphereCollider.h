#pragma once
// A sphere in its object's space; its radius is scaled by the largest axis of the world scale.
// Level fields: "center", "radius", and the Collider fields.

#include "engine/physics/Collider.h"

namespace otlak {

class SphereCollider : public Collider {
 public:
  Vec3 center{0.0f};    // in object space, before scaling
  float radius = 0.5f;  // in object space, before scaling

  Shape shape() const override { return Shape::Sphere; }
  Vec3 localCenter() const override { return center; }
  Vec3 localSize() const override { return Vec3(radius); }
  Vec3 scaledHalfExtents() const override;  // |radius| * max |lossyScale| on every axis
};

}  // namespace otlak
