/*
 * Buffers velocity and force requests in the component, leaving the simulated body untouched until
 * the world's next step. Setters overwrite and mark the velocity dirty, while forces accumulate in
 * two separate sums.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/Engine.h"
#include "engine/physics/PhysicsWorld.h"

namespace otlak {

Rigidbody::~Rigidbody() {
  if (world_) world_->removeBody(*this);
}

Vec3 Rigidbody::velocity() const { return velocity_; }

void Rigidbody::setVelocity(const Vec3& v) {
  velocity_ = v;
  velocityDirty_ = true;
}

Vec3 Rigidbody::angularVelocity() const { return angularVelocity_; }

void Rigidbody::setAngularVelocity(const Vec3& w) {
  angularVelocity_ = w;
  velocityDirty_ = true;
}

void Rigidbody::addForce(const Vec3& force, ForceMode mode) {
  if (mode == ForceMode::Impulse)
    pendingImpulse_ += force;
  else
    pendingForce_ += force;
}

void Rigidbody::onEnable() { engine().physics().addBody(*this); }

void Rigidbody::onDisable() {
  if (world_) world_->removeBody(*this);
  // onEnable resets nothing, so whatever is left here would carry over into the next activation.
  velocity_ = Vec3(0.0f);
  angularVelocity_ = Vec3(0.0f);
  pendingForce_ = Vec3(0.0f);
  pendingImpulse_ = Vec3(0.0f);
  velocityDirty_ = false;
}

}  // namespace otlak
