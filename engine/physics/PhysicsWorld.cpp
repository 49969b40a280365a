#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace otlak {

struct PhysicsWorld::Impl {
  Vec3 gravity{0.0f, -9.81f, 0.0f};
};

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(&engine), impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::step(float) {}
void PhysicsWorld::clear() {}
Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }
void PhysicsWorld::setGravity(const Vec3& g) { impl_->gravity = g; }
std::size_t PhysicsWorld::colliderCount() const { return 0; }
std::size_t PhysicsWorld::bodyCount() const { return 0; }
std::size_t PhysicsWorld::overlapCount() const { return 0; }
bool PhysicsWorld::overlapping(const Collider&, const Collider&) const { return false; }
void PhysicsWorld::addCollider(Collider&) {}
void PhysicsWorld::removeCollider(Collider&, bool) {}
void PhysicsWorld::addBody(Rigidbody&) {}
void PhysicsWorld::removeBody(Rigidbody&) {}

}  // namespace otlak
