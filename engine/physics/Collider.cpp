#include "engine/physics/Collider.h"

#include "engine/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace otlak {

Collider::~Collider() {
  // Only reached registered if the scene freed a collider without its onDisable.
  if (world_) world_->removeCollider(*this, false);
}

Rigidbody* Collider::attachedRigidbody() const {
  return gameObject().getComponentInParent<Rigidbody>();
}

Vec3 Collider::worldCenter() const { return transform().transformPoint(localCenter()); }

void Collider::onEnable() { engine().physics().addCollider(*this); }

void Collider::onDisable() {
  if (world_) world_->removeCollider(*this, true);
}

}  // namespace otlak
