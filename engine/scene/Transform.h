#pragma once
// Placement of one scene object: local position / rotation / scale relative to its parent, the
// world accessors derived from them, and the ordered children. Owned by its GameObject.

#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace otlak {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject& gameObject() const { return *owner_; }

  // Local placement, relative to the parent (or the world for a root).
  const Vec3& localPosition() const { return localPosition_; }
  void setLocalPosition(const Vec3& p);
  const Quat& localRotation() const { return localRotation_; }
  void setLocalRotation(const Quat& q);
  Vec3 localEulerAngles() const;              // degrees
  void setLocalEulerAngles(const Vec3& deg);  // degrees, R = Ry * Rx * Rz
  const Vec3& localScale() const { return localScale_; }
  void setLocalScale(const Vec3& s);

  // World placement, derived through the parents on every call.
  Vec3 position() const;
  void setPosition(const Vec3& world);
  Quat rotation() const;
  void setRotation(const Quat& world);
  Vec3 eulerAngles() const;              // degrees
  void setEulerAngles(const Vec3& deg);  // degrees
  Vec3 lossyScale() const;               // product of the scales up the chain
  Mat4 localToWorldMatrix() const;
  Mat4 worldToLocalMatrix() const;
  Vec3 transformPoint(const Vec3& local) const;
  Vec3 inverseTransformPoint(const Vec3& world) const;
  Vec3 transformDirection(const Vec3& local) const;  // rotation only
  Vec3 forward() const;                              // world +z of this object
  Vec3 right() const;                                // world +x
  Vec3 up() const;                                   // world +y
  void translate(const Vec3& worldDelta) { setPosition(position() + worldDelta); }

  // Hierarchy. Re-parenting keeps the world placement when worldPositionStays is true.
  Transform* parent() const { return parent_; }
  void setParent(Transform* newParent, bool worldPositionStays = true);
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* child(int index) const;  // null when out of range
  const std::vector<Transform*>& children() const { return children_; }
  int siblingIndex() const;
  Transform* find(std::string_view relativePath) const;  // "a/b" below this; null if missing
  bool isChildOf(const Transform& ancestor) const;       // true for itself too

  // Bumped on every change here or above; lets systems notice moved static colliders cheaply.
  unsigned long long changeStamp() const {
    unsigned long long s = stamp_;
    for (const Transform* p = parent_; p; p = p->parent_) s = s < p->stamp_ ? p->stamp_ : s;
    return s;
  }
  // Bumped when the world scale may have changed: a scale set here or above, or a new parent. A
  // move or turn leaves it, so systems need not re-measure what only moved.
  unsigned long long scaleStamp() const {
    unsigned long long s = scaleStamp_;
    for (const Transform* p = parent_; p; p = p->parent_)
      s = s < p->scaleStamp_ ? p->scaleStamp_ : s;
    return s;
  }

 private:
  friend class GameObject;
  friend class Scene;
  void markChanged();

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_ = kIdentityRotation;
  Vec3 localScale_{1.0f};
  unsigned long long stamp_ = 0;
  unsigned long long scaleStamp_ = 0;
};

}  // namespace otlak
