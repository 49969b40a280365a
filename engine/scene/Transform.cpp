/*
 * Stores placement relative to the parent and computes world values by recursing up the parent
 * chain, with no cached world matrix to refresh. World setters convert into the parent's space and
 * then go through the local setters, which stamp the change. Re-parenting keeps three things in
 * step: the parent link, the children list or the scene's root list, and the stamps that tell
 * other systems something moved.
 */
#include "engine/scene/Transform.h"

#include <algorithm>
#include <atomic>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace otlak {

namespace {
// One counter for every transform: a stamp says "changed after stamp N", which a child reads as
// the max of its own and its parents' stamps.
unsigned long long gStampCounter = 0;

// Divides per axis and yields 0 where the divisor is 0, so a flattened axis gives no infinity: (6,
// 5, 4) by (2, 0, 4) is (3, 0, 1).
Vec3 safeDivide(const Vec3& a, const Vec3& b) {
  auto d = [](float x, float y) { return y == 0.0f ? 0.0f : x / y; };
  return Vec3(d(a.x, b.x), d(a.y, b.y), d(a.z, b.z));
}
}  // namespace

// The new stamp is higher than every stamp given before, so the maximum up the chain rises even
// after a move to a parent with older stamps.
void Transform::markChanged() { stamp_ = ++gStampCounter; }

void Transform::setLocalPosition(const Vec3& p) {
  localPosition_ = p;
  markChanged();
}

void Transform::setLocalRotation(const Quat& q) {
  // The matrix and inverse computations below expect a unit quaternion.
  localRotation_ = glm::normalize(q);
  markChanged();
}

Vec3 Transform::localEulerAngles() const { return eulerFromQuat(localRotation_); }
void Transform::setLocalEulerAngles(const Vec3& deg) { setLocalRotation(quatFromEuler(deg)); }

void Transform::setLocalScale(const Vec3& s) {
  localScale_ = s;
  markChanged();
  // Reuses the number just issued; moves and turns raise stamp_ alone.
  scaleStamp_ = stamp_;
}

Vec3 Transform::position() const {
  return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(const Vec3& world) {
  setLocalPosition(parent_ ? parent_->inverseTransformPoint(world) : world);
}

Quat Transform::rotation() const {
  return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void Transform::setRotation(const Quat& world) {
  // World rotation is parent * local, so the parent's inverse has to be multiplied from the left.
  setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * world : world);
}

Vec3 Transform::eulerAngles() const { return eulerFromQuat(rotation()); }
void Transform::setEulerAngles(const Vec3& deg) { setRotation(quatFromEuler(deg)); }

// Multiplies axis by axis and ignores rotations in between, so it is only approximate under a
// rotated, unevenly scaled parent.
Vec3 Transform::lossyScale() const {
  return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

Mat4 Transform::localToWorldMatrix() const {
  // Applied right to left: scale, rotation, then translation, the same order as transformPoint().
  Mat4 local = glm::translate(Mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
               glm::scale(Mat4(1.0f), localScale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

Mat4 Transform::worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }

Vec3 Transform::transformPoint(const Vec3& local) const {
  const Vec3 inParent = localPosition_ + localRotation_ * (localScale_ * local);
  return parent_ ? parent_->transformPoint(inParent) : inParent;
}

// Undoes transformPoint() from the outermost parent inwards. With position (5, 0, 0), scale 2 and
// no rotation, local x 1 maps to 7, and here (7 - 5) / 2 gives 1 again.
Vec3 Transform::inverseTransformPoint(const Vec3& world) const {
  const Vec3 inParent = parent_ ? parent_->inverseTransformPoint(world) : world;
  return safeDivide(glm::inverse(localRotation_) * (inParent - localPosition_), localScale_);
}

Vec3 Transform::transformDirection(const Vec3& local) const { return rotation() * local; }
Vec3 Transform::forward() const { return rotation() * Vec3(0, 0, 1); }
Vec3 Transform::right() const { return rotation() * Vec3(1, 0, 0); }
Vec3 Transform::up() const { return rotation() * Vec3(0, 1, 0); }

void Transform::setParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // A transform cannot become its own descendant.
  if (newParent && newParent->isChildOf(*this)) return;
  // World values must be read while the old parent is still linked.
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  const Vec3 worldScale = lossyScale();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  } else {
    owner_->scene().detachRoot(*owner_);
  }
  parent_ = newParent;
  if (parent_) {
    parent_->children_.push_back(this);
  } else {
    owner_->scene().attachRoot(*owner_);
  }
  if (worldPositionStays) {
    // Solves for local values under the new parent: world scale 6 under a parent scale of 2
    // becomes 3. The fields are written directly so that one stamp below covers the whole change.
    localScale_ = parent_ ? safeDivide(worldScale, parent_->lossyScale()) : worldScale;
    localRotation_ =
        parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * worldRot) : worldRot;
    localPosition_ = parent_ ? parent_->inverseTransformPoint(worldPos) : worldPos;
  }
  markChanged();
  // Stamped even when the local scale is untouched, because the new chain can give another world
  // scale.
  scaleStamp_ = stamp_;
  // Comes last, so the owner sees finished links and placement.
  owner_->hierarchyChanged();
}

Transform* Transform::child(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<std::size_t>(index)];
}

int Transform::siblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : owner_->scene().rootTransforms();
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// Empty parts and "." are skipped, so "a//./b" equals "a/b", and an empty path returns this
// transform. Each step takes the first child with a matching name that is not destroyed and does
// not go back to try a later namesake.
Transform* Transform::find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      cur = cur->parent_;
      if (!cur) return nullptr;
      continue;
    }
    const Transform* next = nullptr;
    for (const Transform* c : cur->children_) {
      if (c->owner_->name() == part && !c->owner_->isDestroyed()) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
  }
  return const_cast<Transform*>(cur);
}

bool Transform::isChildOf(const Transform& ancestor) const {
  // Starts at this transform itself, which is how setParent() also refuses to make an object its
  // own parent.
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

}  // namespace otlak
