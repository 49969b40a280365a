// PhysicsWorld's public calls and the step that coordinates the parts (PhysicsWorldImpl.h has the
// map of the physics files; PhysicsWorld.h the step list).

#include "engine/physics/PhysicsWorld.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace otlak {

using namespace physics_detail;

// Keeps one heap record per registered collider and body, tied both ways: the record points at its
// component, and the component's world_ and record_ point back. Registering only creates the
// record; the next step's sync turns it into Bullet objects. Bullet is then stepped with zero
// substeps, which makes it advance once by exactly dt, and callbacks run last, when no loop over
// the records is in progress.
PhysicsWorld::Impl::Impl(Engine& e) : engine(e) {}

void PhysicsWorld::Impl::step(float dt) {
  dropDestroyed();
  // 1. sync
  for (std::size_t i = 0; i < colliders.size(); ++i) syncCollider(*colliders[i]);
  for (auto& br : bodies) syncBody(*br);
  // Retired shapes are freed only after every body has synced, since until then a compound may
  // still point at one.
  graveyard.clear();
  chooseSweptBodies(dt);
  // 2. the Bullet step
  bullet.dynamics.stepSimulation(dt, 0, dt);
  // 3. poses back
  for (auto& br : bodies) writeBack(*br);
  followBodies();
  // 4. overlaps, 5. events
  triggers.findOverlaps(bullet.dispatcher);
  triggers.dispatch();
}

// Objects destroyed during this frame's steps leave now (their onDisable comes at the end of the
// frame); the other sides hear their Exit in this step's dispatch. Looked for only while the scene
// holds marked objects: the look touches every body and collider.
void PhysicsWorld::Impl::dropDestroyed() {
  if (!engine.scene().hasPendingDestroys()) return;
  for (std::size_t i = bodies.size(); i-- > 0;)
    if (bodies[i]->rb->gameObject().isDestroyed()) dropBody(*bodies[i]);
  // Walking down from the end keeps a removal from making the loop skip a record it has not looked
  // at yet.
  for (std::size_t i = colliders.size(); i-- > 0;)
    if (colliders[i]->collider->gameObject().isDestroyed()) {
      std::vector<Event> exits;
      dropCollider(*colliders[i], exits);
      triggers.append(exits);
    }
}

// Also run by ~Impl, while the Bullet world is still alive. Bullet holds raw pointers to the
// collision objects, so they leave it before their records are freed. Nulling world_ keeps a
// component that outlives this from calling back into the world. No Exit is sent.
void PhysicsWorld::Impl::clearAll() {
  for (auto& r : colliders) {
    setProxy(*r, 0);
    setStaticSolid(*r, false);
    r->collider->world_ = nullptr;
    r->collider->record_ = nullptr;
  }
  for (auto& br : bodies) {
    removeBodyFromWorld(*br);
    br->rb->world_ = nullptr;
    br->rb->record_ = nullptr;
  }
  triggers.clear();
  // Bodies go before colliders because a body's compound may point at shapes the collider records
  // own.
  bodies.clear();
  colliders.clear();
  graveyard.clear();
}

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::step(float dt) { impl_->step(dt); }

void PhysicsWorld::clear() { impl_->clearAll(); }

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::setGravity(const Vec3& g) {
  impl_->gravity = g;
  impl_->bullet.dynamics.setGravity(toBt(g));
  // Bullet's own setGravity passes the value on only to awake bodies, so sleeping ones are set and
  // woken here. A body that joined since the last step has no Bullet object yet.
  for (auto& br : impl_->bodies)
    if (br->body && br->gravity) {
      br->body->setGravity(toBt(g));
      br->body->activate(true);
    }
}

int PhysicsWorld::solverIterations() const {
  return impl_->bullet.dynamics.getSolverInfo().m_numIterations;
}

void PhysicsWorld::setSolverIterations(int n) {
  if (n < 1)
    throw std::invalid_argument("solver iterations must be 1 or more, not " + std::to_string(n));
  impl_->bullet.dynamics.getSolverInfo().m_numIterations = n;
}

std::size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }

std::size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }

std::size_t PhysicsWorld::overlapCount() const { return impl_->triggers.pairs.size(); }

std::uint64_t PhysicsWorld::stepCount() const { return impl_->triggers.stepCount; }

bool PhysicsWorld::overlapping(const Collider& a, const Collider& b) const {
  const auto* x = static_cast<const ColliderRec*>(a.record_);
  const auto* y = static_cast<const ColliderRec*>(b.record_);
  if (!x || !y || a.world_ != this || b.world_ != this) return false;
  // Argument order does not matter: with order 7, id 12 and order 3, id 20, both ways give the key
  // {20, 12}.
  return impl_->triggers.pairs.count(TriggerEvents::keyOf(x, y)) != 0;
}

void PhysicsWorld::addCollider(Collider& c) {
  if (c.world_) return;
  auto rec = std::make_unique<ColliderRec>();
  rec->collider = &c;
  rec->ref = Ref<Collider>(&c);
  rec->id = impl_->nextId++;
  rec->order = c.creationOrder();
  rec->index = impl_->colliders.size();
  c.world_ = this;
  // Stays valid when the vector grows, because the vector moves the unique_ptr and not the record.
  c.record_ = rec.get();
  impl_->colliders.push_back(std::move(rec));
}

void PhysicsWorld::removeCollider(Collider& c, bool deliverExits) {
  if (c.world_ != this || !c.record_) return;
  std::vector<Event> exits;
  impl_->dropCollider(*static_cast<ColliderRec*>(c.record_), exits);
  // Callbacks run only after the record is gone, so they may add or remove colliders themselves.
  if (deliverExits) impl_->triggers.deliverExits(exits);
}

void PhysicsWorld::addBody(Rigidbody& rb) {
  if (rb.world_) return;
  auto rec = std::make_unique<BodyRec>();
  rec->rb = &rb;
  rec->index = impl_->bodies.size();
  rb.world_ = this;
  rb.record_ = rec.get();
  impl_->bodies.push_back(std::move(rec));
  // Colliders already registered under this object may have resolved to another body or to none,
  // so they must look again.
  impl_->markSubtree(rb.gameObject());
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
  if (rb.world_ != this || !rb.record_) return;
  impl_->dropBody(*static_cast<BodyRec*>(rb.record_));
}

}  // namespace otlak
