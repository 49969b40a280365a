// The sync of colliders and bodies: steps 1 and 3 of PhysicsWorld.h's step list, the records put
// into Bullet objects and the poses written back (PhysicsWorldImpl.h has the map of the physics
// files).
//
// Index:
//   [SECTION] helpers
//   [SECTION] colliders: Bullet objects
//   [SECTION] colliders: the sync
//   [SECTION] bodies: joining and leaving
//   [SECTION] bodies: configure
//   [SECTION] bodies: the sync and the write-back
//   [SECTION] sweeps: the bodies swept in the next step

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/physics/PhysicsWorldImpl.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace otlak {

using namespace physics_detail;

namespace {

constexpr float kMinHalfExtent = 1e-4f;
// m added to a body's reach when looking for what to sweep against
constexpr float kSweepMargin = 0.25f;
constexpr float kBoxMargin = 0.04f;  // Bullet's default; smaller for small boxes

// Frees the record at i; the last one takes its place (records know their index).
template <class Rec>
void removeRecord(std::vector<std::unique_ptr<Rec>>& records, std::size_t i) {
  if (i + 1 != records.size()) {
    records[i] = std::move(records.back());
    records[i]->index = i;
  }
  records.pop_back();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] helpers
// ---------------------------------------------------------------------------------------------

void PhysicsWorld::Impl::logOnce(bool& reported, const Component& c, const std::string& text) {
  if (reported) return;
  reported = true;
  engine.log().error(std::string(c.typeName()) + " on " + c.gameObject().path() + ": " + text);
}

// Sleeping bodies are not looked at by Bullet; anything that appears, moves or goes away next
// to them wakes them so their contacts and overlaps are found again.
void PhysicsWorld::Impl::wakeBodiesNear(const btVector3& mn, const btVector3& mx) {
  for (auto& br : bodies) {
    if (!br->body || !br->inWorld || br->body->isActive()) continue;
    btVector3 bmn, bmx;
    br->body->getAabb(bmn, bmx);
    if (bmn.x() <= mx.x() && bmx.x() >= mn.x() && bmn.y() <= mx.y() && bmx.y() >= mn.y() &&
        bmn.z() <= mx.z() && bmx.z() >= mn.z())
      br->body->activate(true);
  }
}

void PhysicsWorld::Impl::wakeAround(const btCollisionObject& o) {
  btVector3 mn, mx;
  o.getCollisionShape()->getAabb(o.getWorldTransform(), mn, mx);
  const btVector3 pad(0.1f, 0.1f, 0.1f);
  wakeBodiesNear(mn - pad, mx + pad);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] colliders: Bullet objects
// ---------------------------------------------------------------------------------------------

bool PhysicsWorld::Impl::colliderPose(ColliderRec& r, btTransform& out) {
  const Transform& t = r.collider->transform();
  const Vec3 p = t.transformPoint(r.localCenter);
  const Quat q = t.rotation();
  if (!finite(p) || !finite(q)) {
    logOnce(r.badReported, *r.collider,
            "its position or rotation is not finite; the collider stays where it was");
    return false;
  }
  out = makeTransform(p, q);
  return true;
}

// Puts r's proxy in the world with the given group (0: takes it out).
void PhysicsWorld::Impl::setProxy(ColliderRec& r, int group) {
  if (group == r.proxyGroup) return;
  if (r.proxyGroup) {
    if (r.proxyGroup == kStaticTrigger) wakeAround(*r.proxy);
    bullet.dynamics.removeCollisionObject(r.proxy.get());
  }
  r.proxyGroup = group;
  if (!group) return;
  if (!r.proxy) {
    r.proxy = std::make_unique<btCollisionObject>();
    r.proxy->setUserPointer(&r);
    r.proxy->setUserIndex(kColliderTag);
  }
  const bool moving = group != kStaticTrigger;
  r.proxy->setCollisionShape(r.shapeObj.get());
  r.proxy->setCollisionFlags(
      btCollisionObject::CF_NO_CONTACT_RESPONSE |
      (moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT));
  btTransform pose(btTransform::getIdentity());
  if (colliderPose(r, pose)) r.proxy->setWorldTransform(pose);
  bullet.dynamics.addCollisionObject(r.proxy.get(), group, proxyMask(group));
  // A static trigger sleeps like the ground; moving proxies are looked at every step.
  r.proxy->forceActivationState(moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  if (!moving) wakeAround(*r.proxy);
}

void PhysicsWorld::Impl::setStaticSolid(ColliderRec& r, bool want) {
  if (want == static_cast<bool>(r.solid)) return;
  if (!want) {
    wakeAround(*r.solid);
    bullet.dynamics.removeCollisionObject(r.solid.get());
    r.solid.reset();
    bullet.dropSweepLeaf(r.sweepLeaf);
    return;
  }
  btTransform pose(btTransform::getIdentity());
  colliderPose(r, pose);
  r.solid = std::make_unique<btCollisionObject>();
  r.solid->setUserPointer(&r);
  r.solid->setUserIndex(kColliderTag);
  r.solid->setCollisionShape(r.shapeObj.get());
  r.solid->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
  r.solid->setWorldTransform(pose);
  r.solid->setFriction(r.collider->friction);
  r.solid->setRestitution(r.collider->restitution);
  bullet.dynamics.addCollisionObject(r.solid.get(), kStaticSolidGroup, kStaticSolidMask);
  r.solid->forceActivationState(ISLAND_SLEEPING);
  r.sweepLeaf = bullet.sweepTargets.insert(BulletWorld::boundsOf(*r.solid), &r);
  wakeAround(*r.solid);
}

void PhysicsWorld::Impl::joinBody(ColliderRec& r) {
  auto& s = r.body->solids;
  if (std::find(s.begin(), s.end(), &r) != s.end()) return;
  s.insert(std::upper_bound(
               s.begin(), s.end(), &r,
               [](const ColliderRec* x, const ColliderRec* y) { return x->order < y->order; }),
           &r);
  r.body->shapeDirty = true;
}

void PhysicsWorld::Impl::leaveBody(ColliderRec& r) {
  if (!r.body) return;
  auto& s = r.body->solids;
  if (std::find(s.begin(), s.end(), &r) == s.end()) return;
  s.erase(std::remove(s.begin(), s.end(), &r), s.end());
  if (r.body->identity == &r) r.body->identity = nullptr;  // until the body is rebuilt
  if (r.proxyGroup == kMovingSolid) setProxy(r, 0);
  r.body->shapeDirty = true;
}

// Takes r out of the world entirely (proxy, static solid, body membership).
void PhysicsWorld::Impl::unplace(ColliderRec& r) {
  setProxy(r, 0);
  setStaticSolid(r, false);
  leaveBody(r);
  r.laidOut = false;
}

// Removes r from the world and from the table (r is freed). Exits are appended to exits.
void PhysicsWorld::Impl::dropCollider(ColliderRec& r, std::vector<Event>& exits) {
  triggers.endPairsOf(r, exits);
  unplace(r);
  r.body = nullptr;
  if (r.shapeObj) graveyard.push_back(std::move(r.shapeObj));
  r.collider->world_ = nullptr;
  r.collider->record_ = nullptr;
  removeRecord(colliders, r.index);
}

// Rebuilds the Bullet shape from the collider's fields; false if the fields are unusable.
bool PhysicsWorld::Impl::refreshShape(ColliderRec& r) {
  Collider& c = *r.collider;
  const Vec3 size = c.localSize();
  const Vec3 center = c.localCenter();
  const Collider::Shape shape = c.shape();
  if (!finite(size) || !finite(center)) {
    logOnce(r.badReported, c,
            "size, radius and center must be finite numbers; the collider is left out");
    return false;
  }
  const Vec3 half = glm::max(c.scaledHalfExtents(), Vec3(kMinHalfExtent));
  if (!finite(half)) {
    logOnce(r.badReported, c, "its world scale is not finite; the collider is left out");
    return false;
  }
  r.localSize = size;
  r.localCenter = center;
  if (r.shapeObj && shape == r.shape && nearlyEqual(half, r.halfExtents)) return true;
  r.shape = shape;
  r.halfExtents = half;
  std::unique_ptr<btCollisionShape> obj;
  if (shape == Collider::Shape::Sphere) {
    obj = std::make_unique<btSphereShape>(half.x);
  } else {
    auto box = std::make_unique<btBoxShape>(toBt(half));
    box->setMargin(std::min(kBoxMargin, 0.5f * std::min({half.x, half.y, half.z})));
    obj = std::move(box);
  }
  // Objects built on the old shape are taken out and rebuilt around the new one.
  const int group = r.proxyGroup;
  const bool hadSolid = static_cast<bool>(r.solid);
  setProxy(r, 0);
  setStaticSolid(r, false);
  if (r.shapeObj) graveyard.push_back(std::move(r.shapeObj));
  r.shapeObj = std::move(obj);
  if (hadSolid) setStaticSolid(r, true);
  if (group && group != kMovingSolid) setProxy(r, group);  // a body's stand-ins are its business
  if (r.body && !c.isTrigger) r.body->shapeDirty = true;
  return true;
}

void PhysicsWorld::Impl::placeStatic(ColliderRec& r) {
  btTransform pose(btTransform::getIdentity());
  if (!colliderPose(r, pose)) return;
  for (btCollisionObject* o : {r.proxyGroup ? r.proxy.get() : nullptr, r.solid.get()}) {
    if (!o) continue;
    const bool sleeping = !o->isActive();
    if (sleeping) wakeAround(*o);
    o->setWorldTransform(pose);
    bullet.dynamics.updateSingleAabb(o);
    if (sleeping) wakeAround(*o);
  }
  if (r.solid) bullet.moveSweepLeaf(r.sweepLeaf, *r.solid);
}

void PhysicsWorld::Impl::computeRelativePose(const ColliderRec& r, Vec3& pos, Quat& rot) const {
  const Transform& bt = r.body->rb->transform();
  const Transform& ct = r.collider->transform();
  if (&ct == &bt && r.localCenter == Vec3(0.0f)) {
    // centred on the body's own object: at the body's origin however the object moves
    pos = Vec3(0.0f);
    rot = kIdentityRotation;
    return;
  }
  const Quat inv = glm::inverse(bt.rotation());
  pos = inv * (ct.transformPoint(r.localCenter) - bt.position());
  rot = glm::normalize(inv * ct.rotation());
}

// Moving proxies (triggers and stand-ins of a body) follow their transforms.
void PhysicsWorld::Impl::placeMovingProxy(ColliderRec& r) {
  if (!r.body || !r.proxyGroup) return;
  btTransform pose(btTransform::getIdentity());
  if (colliderPose(r, pose)) r.proxy->setWorldTransform(pose);
}

// Colliders carried by the bodies: their proxies follow, and the move is not taken for code's.
void PhysicsWorld::Impl::followBodies() {
  for (auto& r : colliders) {
    if (!r->body) continue;
    const unsigned long long s = r->collider->transform().changeStamp();
    if (s == r->stamp) continue;
    placeMovingProxy(*r);
    r->stamp = s;
  }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] colliders: the sync
// ---------------------------------------------------------------------------------------------

// Looks for r's Rigidbody again when asked to; a new body (or none) takes r out of the world to be
// laid out afresh. False while r's body is switched off (r is out of the world then).
bool PhysicsWorld::Impl::resolveBody(ColliderRec& r) {
  if (r.needsResolve) {
    r.needsResolve = false;
    Rigidbody* rb = r.collider->attachedRigidbody();
    BodyRec* body = rb ? static_cast<BodyRec*>(rb->record_) : nullptr;
    const bool dormant = rb && !body;
    if (body != r.body || dormant != r.dormant) {
      if (dormant) triggers.endPairsNow(r);  // its overlaps end as if it were switched off
      unplace(r);
      r.body = body;
      r.dormant = dormant;
    }
  }
  return !r.dormant;
}

// Trigger/solid and static/moving decide the Bullet objects.
void PhysicsWorld::Impl::layOut(ColliderRec& r) {
  r.trigger = r.collider->isTrigger;
  r.laidOut = true;
  if (r.trigger) {
    leaveBody(r);
    setStaticSolid(r, false);
    setProxy(r, r.body ? kMovingTrigger : kStaticTrigger);
  } else {
    if (r.isTrigger()) setProxy(r, 0);
    setStaticSolid(r, !r.body);
    if (r.body) joinBody(r);
  }
}

// Puts r in the world as it should be now: attached or static, trigger or solid, placed where
// its transform says.
void PhysicsWorld::Impl::syncCollider(ColliderRec& r) {
  Collider& c = *r.collider;
  const unsigned long long stamp = c.transform().changeStamp();
  const bool moved = stamp != r.stamp;
  // A move can mean a new parent, so a new body; not for a collider on its body's own object.
  if (moved && !(r.body && &r.body->rb->gameObject() == &c.gameObject())) r.needsResolve = true;
  if (!resolveBody(r)) return;

  // A move or turn leaves the shape as it is; a new scale, size, center or kind rebuilds it.
  const unsigned long long scaleStamp = c.transform().scaleStamp();
  const bool paramsChanged = scaleStamp != r.scaleStamp || !r.shapeObj ||
                             c.localSize() != r.localSize || c.localCenter() != r.localCenter ||
                             c.shape() != r.shape;
  if (paramsChanged) {
    if (!refreshShape(r)) {
      r.scaleStamp = ~0ull;  // out until its fields are usable again
      triggers.endPairsNow(r);
      unplace(r);
      return;
    }
    r.scaleStamp = scaleStamp;
  }

  const bool trigger = c.isTrigger;
  const bool laidOutNow = !r.laidOut || trigger != r.trigger;
  if (laidOutNow) layOut(r);
  if (c.friction != r.friction || c.restitution != r.restitution) {
    r.friction = c.friction;
    r.restitution = c.restitution;
    if (r.solid) {
      r.solid->setFriction(c.friction);
      r.solid->setRestitution(c.restitution);
    }
    if (r.body && !trigger && !r.body->solids.empty() && r.body->solids.front() == &r)
      r.body->shapeDirty = true;
  }
  if (moved || laidOutNow) {
    r.stamp = stamp;
    if (!r.body) {
      placeStatic(r);
    } else if (r.proxyGroup) {
      placeMovingProxy(r);
    }
    // On its body's own object a collider's offset follows from its center and scale only.
    if (r.body && !trigger && !r.body->shapeDirty &&
        (paramsChanged || laidOutNow || &r.body->rb->gameObject() != &c.gameObject())) {
      Vec3 p;
      Quat q;
      computeRelativePose(r, p, q);
      if (!nearlyEqual(p, r.relPos) || !nearlyEqual(q, r.relRot)) r.body->shapeDirty = true;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// [SECTION] bodies: joining and leaving
// ---------------------------------------------------------------------------------------------

void PhysicsWorld::Impl::removeBodyFromWorld(BodyRec& br) {
  if (br.body && br.inWorld) {
    wakeAround(*br.body);
    bullet.dynamics.removeRigidBody(br.body.get());
  }
  br.inWorld = false;
  bullet.dropSweepLeaf(br.sweepLeaf);
}

// Colliders at or below obj look for their Rigidbody again at the next step.
void PhysicsWorld::Impl::markSubtree(GameObject& obj) {
  for (const auto& comp : obj.components())
    if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->record_)
      static_cast<ColliderRec*>(c->record_)->needsResolve = true;
  for (Transform* child : obj.transform().children()) markSubtree(child->gameObject());
}

void PhysicsWorld::Impl::dropBody(BodyRec& br) {
  // Only its own colliders can change hands; the object itself may be half torn down here.
  for (auto& r : colliders)
    if (r->body == &br) {
      unplace(*r);
      r->body = nullptr;
      r->needsResolve = true;
    }
  removeBodyFromWorld(br);
  br.rb->world_ = nullptr;
  br.rb->record_ = nullptr;
  removeRecord(bodies, br.index);
}

btTransform PhysicsWorld::Impl::bodyPose(BodyRec& br, bool& ok) {
  const Transform& t = br.rb->transform();
  const Vec3 p = t.position();
  const Quat q = t.rotation();
  ok = finite(p) && finite(q);
  if (!ok) {
    logOnce(br.badPoseReported, *br.rb,
            "its position or rotation is not finite; the body stays where it was");
    return br.body ? br.body->getWorldTransform() : btTransform::getIdentity();
  }
  return makeTransform(p, q);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] bodies: configure
// ---------------------------------------------------------------------------------------------

// (Re)configures a body: shape, mass, flags, material, stand-ins; leaves it in the world.
void PhysicsWorld::Impl::configure(BodyRec& br) {
  removeBodyFromWorld(br);
  float minHalf = 0.0f;
  btCollisionShape* shape = buildBodyShape(br, minHalf);
  const float mass = takeSettings(br);
  btVector3 inertia(0, 0, 0);
  const float bodyMass = br.kinematic ? 0.0f : mass;
  if (bodyMass > 0.0f) shape->calculateLocalInertia(bodyMass, inertia);
  if (!br.body) {
    bool ok = true;
    const btTransform pose = bodyPose(br, ok);
    btRigidBody::btRigidBodyConstructionInfo info(bodyMass, nullptr, shape, inertia);
    info.m_startWorldTransform = pose;
    br.body = std::make_unique<btRigidBody>(info);
    br.body->setUserPointer(&br);
    br.body->setUserIndex(kBodyTag);
    br.writtenStamp = br.rb->transform().changeStamp();
  }
  btRigidBody& b = *br.body;
  b.setCollisionShape(shape);
  b.setMassProps(bodyMass, inertia);
  b.updateInertiaTensor();
  setMotion(br);
  addToWorld(br, *shape, minHalf);
  br.shapeDirty = false;
}

// The body's shape: its only solid's own when that one sits at the body's origin, else a compound
// of its solids; the placeholder for none. minHalf: the smallest half extent of the solids. Also
// gives the solids their trigger stand-ins: with one solid the body itself is its trigger partner,
// with several each gets a stand-in proxy.
btCollisionShape* PhysicsWorld::Impl::buildBodyShape(BodyRec& br, float& minHalf) {
  btCollisionShape* shape = &bullet.placeholder;
  br.compound.reset();
  minHalf = 0.0f;
  if (!br.solids.empty()) {
    for (ColliderRec* s : br.solids) computeRelativePose(*s, s->relPos, s->relRot);
    ColliderRec* only = br.solids.size() == 1 ? br.solids.front() : nullptr;
    if (only && nearlyEqual(only->relPos, Vec3(0.0f)) &&
        nearlyEqual(only->relRot, kIdentityRotation)) {
      shape = only->shapeObj.get();
    } else {
      br.compound = std::make_unique<btCompoundShape>(br.solids.size() > 4,
                                                      static_cast<int>(br.solids.size()));
      for (ColliderRec* s : br.solids)
        br.compound->addChildShape(makeTransform(s->relPos, s->relRot), s->shapeObj.get());
      shape = br.compound.get();
    }
    minHalf = std::numeric_limits<float>::max();
    for (ColliderRec* s : br.solids)
      minHalf = std::min({minHalf, s->halfExtents.x, s->halfExtents.y, s->halfExtents.z});
  }
  br.identity = br.solids.size() == 1 ? br.solids.front() : nullptr;
  for (ColliderRec* s : br.solids) setProxy(*s, br.solids.size() > 1 ? kMovingSolid : 0);
  return shape;
}

// Copies the Rigidbody's settings into the record; returns the mass to use (1 for an unusable one,
// said once in the log).
float PhysicsWorld::Impl::takeSettings(BodyRec& br) {
  const Rigidbody& rb = *br.rb;
  float mass = rb.mass;
  if (!(mass > 0.0f) || !std::isfinite(mass)) {
    logOnce(br.badMassReported, rb,
            "mass must be a positive number, got " + std::to_string(rb.mass) + "; using 1");
    mass = 1.0f;
  }
  br.mass = rb.mass;
  br.kinematic = rb.kinematic_;
  br.gravity = rb.useGravity;
  br.freeze = rb.freezeRotation;
  br.drag = rb.drag;
  br.angularDrag = rb.angularDrag;
  return mass;
}

// Kinematic or dynamic, gravity, damping and rotation from the record's settings.
void PhysicsWorld::Impl::setMotion(BodyRec& br) {
  btRigidBody& b = *br.body;
  if (br.kinematic) {
    b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.setInterpolationWorldTransform(b.getWorldTransform());
  } else {
    b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
  }
  b.setFlags(br.gravity ? (b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY)
                        : (b.getFlags() | BT_DISABLE_WORLD_GRAVITY));
  const float drag = std::isfinite(br.drag) ? std::max(br.drag, 0.0f) : 0.0f;
  const float angularDrag = std::isfinite(br.angularDrag) ? std::max(br.angularDrag, 0.0f) : 0.0f;
  // Bullet damps by (1 - d)^dt; exp(-drag * dt) needs d = 1 - exp(-drag).
  b.setDamping(1.0f - std::exp(-drag), 1.0f - std::exp(-angularDrag));
  b.setAngularFactor(br.freeze ? 0.0f : 1.0f);
  if (br.freeze) b.setAngularVelocity(btVector3(0, 0, 0));
}

// Material, sweeps and filter groups from the solids, then into the world, awake.
void PhysicsWorld::Impl::addToWorld(BodyRec& br, btCollisionShape& shape, float minHalf) {
  btRigidBody& b = *br.body;
  int group = 0, mask = 0;
  if (!br.solids.empty()) {
    b.setFriction(br.solids.front()->collider->friction);
    b.setRestitution(br.solids.front()->collider->restitution);
    // Fast bodies (the farmer runs 1.5 m per step) must not pass through thin fences; the
    // threshold is switched on step by step where there is something to pass through.
    br.ccdThreshold = br.kinematic ? 0.0f : 0.5f * minHalf;
    b.setCcdMotionThreshold(0.0f);
    b.setCcdSweptSphereRadius(0.9f * minHalf);
    shape.getBoundingSphere(br.boundCenter, br.boundRadius);
    const bool single = br.identity != nullptr;
    group = kDynBody | (single ? kMovingSolid : 0);
    mask =
        kDynBody | (br.kinematic ? 0 : kDynStatic) | (single ? kStaticTrigger | kMovingTrigger : 0);
  } else {
    br.ccdThreshold = 0.0f;
    b.setCcdMotionThreshold(0.0f);
  }
  // Gyroscopic torque is left out, as PhysX and most game engines do by default: it changes
  // nothing one sees on a game's boxes and spheres, and was a tenth of the cost of a body.
  b.setFlags(b.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
  bullet.dynamics.addRigidBody(&b, group, mask);
  b.setGravity(br.gravity ? toBt(gravity) : btVector3(0, 0, 0));
  b.forceActivationState(br.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
  b.activate(true);
  br.inWorld = true;
  if (br.kinematic && !br.solids.empty())
    br.sweepLeaf = bullet.sweepTargets.insert(BulletWorld::boundsOf(b), &br);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] bodies: the sync and the write-back
// ---------------------------------------------------------------------------------------------

void PhysicsWorld::Impl::syncBody(BodyRec& br) {
  Rigidbody& rb = *br.rb;
  const bool fresh = !br.body;
  const bool settingsChanged = rb.kinematic_ != br.kinematic || !same(rb.mass, br.mass) ||
                               rb.useGravity != br.gravity || rb.freezeRotation != br.freeze ||
                               !same(rb.drag, br.drag) || !same(rb.angularDrag, br.angularDrag);
  const unsigned long long stamp = rb.transform().changeStamp();
  if (!fresh && stamp != br.writtenStamp) {
    // Code placed the object: the body jumps there, keeping its velocity.
    bool ok = true;
    const btTransform pose = bodyPose(br, ok);
    if (ok) {
      btRigidBody& b = *br.body;
      b.setWorldTransform(pose);
      if (!br.kinematic) b.setInterpolationWorldTransform(pose);
      // A dynamic body is woken here, and Bullet refreshes the bounds of awake bodies before it
      // pairs them; a kinematic one is a sweep target before that, so its bounds move now.
      if (br.inWorld && br.kinematic) bullet.dynamics.updateSingleAabb(&b);
      b.activate(true);
    }
    br.writtenStamp = stamp;
  }
  if (fresh || br.shapeDirty || settingsChanged) configure(br);
  btRigidBody& b = *br.body;
  if (!br.kinematic) {
    if (rb.velocityDirty_ || fresh) {
      b.setLinearVelocity(toBt(rb.velocity_));
      b.setAngularVelocity(br.freeze ? btVector3(0, 0, 0) : toBt(rb.angularVelocity_));
      b.activate(true);
    }
    if (rb.pendingImpulse_ != Vec3(0.0f)) {
      b.applyCentralImpulse(toBt(rb.pendingImpulse_));
      b.activate(true);
    }
    if (rb.pendingForce_ != Vec3(0.0f)) {
      b.applyCentralForce(toBt(rb.pendingForce_));
      b.activate(true);
    }
  }
  rb.velocityDirty_ = false;
  rb.pendingImpulse_ = Vec3(0.0f);
  rb.pendingForce_ = Vec3(0.0f);
  br.wasActive = b.isActive();
  if (br.sweepLeaf)
    bullet.moveSweepLeaf(br.sweepLeaf, b);  // before any body looks for sweep targets
}

void PhysicsWorld::Impl::writeBack(BodyRec& br) {
  if (!br.body) return;
  Rigidbody& rb = *br.rb;
  btRigidBody& b = *br.body;
  rb.velocity_ = fromBt(b.getLinearVelocity());
  rb.angularVelocity_ = fromBt(b.getAngularVelocity());
  // A body that fell asleep in this step still gets its last pose.
  if (br.kinematic || !(b.isActive() || br.wasActive)) return;
  const btTransform& pose = b.getWorldTransform();
  Transform& t = rb.transform();
  t.setPosition(fromBt(pose.getOrigin()));
  if (!br.freeze) t.setRotation(fromBt(pose.getRotation()));
  br.writtenStamp = t.changeStamp();
}

// ---------------------------------------------------------------------------------------------
// [SECTION] sweeps: the bodies swept in the next step
// ---------------------------------------------------------------------------------------------

// Decides which bodies the next Bullet step sweeps: those moving fast enough for their CCD
// threshold with a static or kinematic solid within reach. The reach is twice the motion their
// velocity, pending forces and gravity give for the step, plus a margin, so a body sped up by a
// collision in the step is still covered in all but extreme cases.
void PhysicsWorld::Impl::chooseSweptBodies(float dt) {
  bullet.dynamics.swept.resize(0);
  for (auto& br : bodies) {
    if (!br->body || !br->inWorld || br->ccdThreshold <= 0.0f) continue;
    btRigidBody& b = *br->body;
    bool sweep = false;
    if (b.isActive() && bullet.sweepTargets.m_root) {
      const btVector3 v =
          b.getLinearVelocity() + (b.getTotalForce() * b.getInvMass() + b.getGravity()) * dt;
      const float reach = 2.0f * v.length() * dt + kSweepMargin;
      // The sphere round the shape, grown by the reach, holds the padded bounds tested below:
      // nothing within it, nothing within them (most flying bodies, for one root test).
      const float ball = br->boundRadius * 1.0001f + 1e-4f + reach;
      if (reach > br->ccdThreshold &&
          Intersect(bullet.sweepTargets.m_root->volume,
                    btDbvtVolume::FromCR(b.getWorldTransform() * br->boundCenter, ball))) {
        btVector3 mn, mx;
        b.getCollisionShape()->getAabb(b.getWorldTransform(), mn, mx);
        const btVector3 pad(reach, reach, reach);
        sweep = bullet.nearSweepTarget(btDbvtVolume::FromMM(mn - pad, mx + pad));
      }
    }
    b.setCcdMotionThreshold(sweep ? br->ccdThreshold : 0.0f);
    if (sweep) bullet.dynamics.swept.push_back(&b);
  }
  bullet.dynamics.getDispatchInfo().m_useContinuous = bullet.dynamics.swept.size() > 0;
}

}  // namespace otlak
