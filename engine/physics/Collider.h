#pragma once
// Collider: the base of the box and sphere colliders. A collider belongs to the nearest Rigidbody
// at or above its object and moves with it; a collider with none is static and follows its
// transform when the transform is moved or re-parented. Its size is scaled by its object's world
// scale (lossyScale). Solid colliders collide; trigger colliders only report overlaps.
//
// Trigger events (PhysicsWorld) go to every component on each collider's own object (a child
// collider's events do not go to its body's object), whether or not that component is enabled,
// inside the physics step: Enter on the first step of an overlap, Stay on every step of it (the
// first one included, after Enter), Exit when it ends. Overlaps are those of the poses each step
// starts from. When a collider leaves the world, its overlaps end with it and the other side, if
// still active, gets Exit: at once (inside the collider's onDisable) when the collider or its
// object is switched off, or its object destroyed (onDisable runs at the end of that frame); at the
// next physics step if that step comes first (an object destroyed inside a trigger callback).
// The side that leaves gets no Exit.
//
// Solid colliders of one body share its material: the first one's friction and restitution.
// Level fields: "isTrigger", "friction", "restitution" (plus each shape's own).

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace otlak {

class PhysicsWorld;
class Rigidbody;

class Collider : public Component {
 public:
  // ---- level-editable ----
  bool isTrigger = false;    // true: reports overlaps, pushes nothing
  float friction = 0.5f;     // contact friction, combined with the other side's by average
  float restitution = 0.0f;  // bounciness 0..1, combined with the other side's by maximum

  // ---- queries (callable any time) ----
  Rigidbody* attachedRigidbody() const;  // nearest Rigidbody at or above this object; null: static
  Vec3 worldCenter() const;              // the shape's center in world space

  // ---- shape description, in the collider's own object space ----
  enum class Shape { Box, Sphere };
  virtual Shape shape() const = 0;
  virtual Vec3 localCenter() const = 0;  // center before scaling
  virtual Vec3 localSize()
      const = 0;  // box: size; sphere: (radius, radius, radius); before scaling
  // Half extents of the box, or (radius, radius, radius) of the sphere, scaled by lossyScale.
  virtual Vec3 scaledHalfExtents() const = 0;

  ~Collider() override;

 protected:
  void onEnable() override;   // joins the physics world (placed at the next step)
  void onDisable() override;  // leaves it; the other sides of its overlaps get Exit now

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;  // set while registered
  void* record_ = nullptr;         // the world's record of this collider, opaque
};

}  // namespace otlak
