#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

#include "engine/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Scene.h"

namespace otlak {

namespace {

// One Bullet world holds everything. Filter groups decide which pairs Bullet looks at:
// bodies collide with bodies and static solids; trigger proxies (no contact response) meet what
// the pair rule allows: one side a trigger, one side moving with a body. The same-body rule is in
// PairFilter.
constexpr int kDynBody = 1 << 0;        // a rigid body (its solid colliders)
constexpr int kDynStatic = 1 << 1;      // a static solid collider, as a collision object
constexpr int kStaticTrigger = 1 << 2;  // a trigger with no body
constexpr int kMovingTrigger = 1 << 3;  // a trigger moving with a body
constexpr int kStaticSolid = 1 << 4;    // added to kDynStatic: static solids meet moving triggers
constexpr int kMovingSolid = 1 << 5;    // a body's solid collider as a trigger partner

int proxyMask(int group) {
  switch (group) {
    case kStaticTrigger:
      return kMovingTrigger | kMovingSolid;
    case kMovingTrigger:
      return kStaticTrigger | kMovingTrigger | kStaticSolid | kMovingSolid;
    case kMovingSolid:
      return kStaticTrigger | kMovingTrigger;  // a solid of a body with several
    default:
      return 0;
  }
}
constexpr int kStaticSolidGroup = kDynStatic | kStaticSolid;
constexpr int kStaticSolidMask = kDynBody | kMovingTrigger;

// What a collision object's user pointer is.
constexpr int kColliderTag = 1;
constexpr int kBodyTag = 2;

constexpr float kMinHalfExtent = 1e-4f;
constexpr int kDefaultSolverIterations = 6;
constexpr float kSweepMargin =
    0.25f;  // m added to a body's reach when looking for what to sweep against
constexpr float kBoxMargin = 0.04f;  // Bullet's default; smaller for small boxes

btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
Vec3 fromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
bool finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool finite(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
bool same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
bool nearlyEqual(const Vec3& a, const Vec3& b) {
  return glm::all(glm::lessThanEqual(glm::abs(a - b), Vec3(1e-5f)));
}
bool nearlyEqual(const Quat& a, const Quat& b) { return std::abs(glm::dot(a, b)) > 1.0f - 1e-6f; }

btTransform makeTransform(const Vec3& p, const Quat& q) { return btTransform(toBt(q), toBt(p)); }

// Material combination for every contact: friction by average, bounciness by the bouncier side.
btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar maxRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return std::max(a->getRestitution(), b->getRestitution());
}

// Continuous collision detection (CCD) keeps fast bodies from passing through thin static
// geometry: fences, walls, the ground. Bullet sweeps every fast body against everything near its
// path, twice a step, and that cost more than the rest of a step once a hundred small pieces were
// flying about. Here the sweeps run only where they can matter:
//   - they look at static and kinematic solids only: two dynamic bodies meet through their
//     ordinary contacts (the choice of Bullet's own PREDICTIVE_CONTACT_USE_STATIC_ONLY);
//   - a body is swept in a step only if such a solid lies within its reach (PhysicsWorld::Impl::
//     chooseSweptBodies), and only swept bodies get the predicted poses the sweeps work from.
struct SweepDispatcher : btCollisionDispatcher {
  using btCollisionDispatcher::btCollisionDispatcher;
  bool sweeping = false;  // inside the world's CCD phases
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
    if (sweeping && !b->isStaticOrKinematicObject()) return false;
    return btCollisionDispatcher::needsCollision(a, b);
  }
};

class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  DynamicsWorld(SweepDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
                btCollisionConfiguration* c)
      : btDiscreteDynamicsWorld(d, b, s, c), sweepDispatcher_(d) {}

  btAlignedObjectArray<btRigidBody*>
      swept;  // the bodies swept in the next step (CCD threshold set)

 protected:
  void predictUnconstraintMotion(btScalar dt) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* b = m_nonStaticRigidBodies[i];
      if (b->isStaticOrKinematicObject()) continue;
      // Bullet's applyDamping, v *= (1 - d)^dt, with the power worked out once per distinct d.
      b->setLinearVelocity(b->getLinearVelocity() *
                           linearDamping_.factor(b->getLinearDamping(), dt));
      b->setAngularVelocity(b->getAngularVelocity() *
                            angularDamping_.factor(b->getAngularDamping(), dt));
      // The predicted pose widens the bounds for the sweeps; the others keep their current one.
      if (b->getCcdMotionThreshold() > 0.0f)
        b->predictIntegratedTransform(dt, b->getInterpolationWorldTransform());
      else
        b->setInterpolationWorldTransform(b->getWorldTransform());
    }
  }
  void createPredictiveContacts(btScalar dt) override {
    releasePredictiveContacts();
    if (swept.size() == 0) return;
    sweepDispatcher_->sweeping = true;
    createPredictiveContactsInternal(&swept[0], swept.size(), dt);
    sweepDispatcher_->sweeping = false;
  }
  void integrateTransforms(btScalar dt) override {
    sweepDispatcher_->sweeping = true;
    btDiscreteDynamicsWorld::integrateTransforms(dt);  // sweeps those with a CCD threshold
    sweepDispatcher_->sweeping = false;
  }

  // Bullet's island pass sorts every body by island each step, only to hand the awake islands to
  // the solver one after another, batched into groups of 128 contacts or more. The islands do not
  // touch each other, so one group of every awake island solves each of them exactly as before:
  // the same decisions on who sleeps, the contacts in the same order, without the sort of bodies.
  // Joints (none in the game) and Bullet's deterministic pair order take Bullet's own way.
  void solveConstraints(btContactSolverInfo& info) override {
    btSimulationIslandManager& islands = *m_islandManager;
    if (getNumConstraints() > 0 || !islands.getSplitIslands() ||
        getDispatchInfo().m_deterministicOverlappingPairs) {
      btDiscreteDynamicsWorld::solveConstraints(info);
      return;
    }
    btDispatcher& dispatcher = *getDispatcher();
    m_constraintSolver->prepareSolve(getNumCollisionObjects(), dispatcher.getNumManifolds());
    // An island sleeps when none of its bodies is awake or kept awake (island tags are the
    // union-find roots, below the number of bodies that take part).
    awakeIsland_.assign(static_cast<std::size_t>(islands.getUnionFind().getNumElements()), 0);
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
      const btCollisionObject* o = m_collisionObjects[i];
      const int state = o->getActivationState();
      if (!o->isStaticOrKinematicObject() && (state == ACTIVE_TAG || state == DISABLE_DEACTIVATION))
        awakeIsland_[static_cast<std::size_t>(o->getIslandTag())] = 1;
    }
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
      btCollisionObject* o = m_collisionObjects[i];
      if (o->isStaticOrKinematicObject()) continue;
      if (!awakeIsland_[static_cast<std::size_t>(o->getIslandTag())]) {
        o->setActivationState(ISLAND_SLEEPING);
      } else if (o->getActivationState() == ISLAND_SLEEPING) {
        o->setActivationState(WANTS_DEACTIVATION);
        o->setDeactivationTime(0.0f);
      }
    }
    // Contacts with an awake side; a moving kinematic body wakes what it touches.
    contacts_.resize(0);
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
      btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const btCollisionObject* a = m->getBody0();
      const btCollisionObject* b = m->getBody1();
      if (a->getActivationState() == ISLAND_SLEEPING && b->getActivationState() == ISLAND_SLEEPING)
        continue;
      if (a->isKinematicObject() && a->getActivationState() != ISLAND_SLEEPING &&
          a->hasContactResponse())
        b->activate();
      if (b->isKinematicObject() && b->getActivationState() != ISLAND_SLEEPING &&
          b->hasContactResponse())
        a->activate();
      if (dispatcher.needsResponse(a, b)) contacts_.push_back(m);
    }
    // Bullet's order: contacts sorted by island (the same sort), bodies island by island.
    contacts_.quickSort(IslandOrder{});
    std::fill(awakeIsland_.begin(), awakeIsland_.end(), 0);
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
      const btCollisionObject* o = m_collisionObjects[i];
      if (!o->isStaticOrKinematicObject() && o->isActive())
        awakeIsland_[static_cast<std::size_t>(o->getIslandTag())] = 1;
    }
    solveBodies_.resize(0);
    for (int i = 0; i < m_collisionObjects.size(); ++i) {
      btCollisionObject* o = m_collisionObjects[i];
      if (!o->isStaticOrKinematicObject() &&
          awakeIsland_[static_cast<std::size_t>(o->getIslandTag())])
        solveBodies_.push_back(o);
    }
    int kept = 0;
    for (int i = 0; i < contacts_.size(); ++i)
      if (awakeIsland_[static_cast<std::size_t>(islandOf(contacts_[i]))])
        contacts_[kept++] = contacts_[i];
    contacts_.resize(kept);
    if (solveBodies_.size() > 0)
      m_constraintSolver->solveGroup(&solveBodies_[0], solveBodies_.size(),
                                     kept ? &contacts_[0] : nullptr, kept, nullptr, 0, info,
                                     m_debugDrawer, &dispatcher);
    m_constraintSolver->allSolved(info, m_debugDrawer);
  }

 private:
  // (1 - d)^dt for the last d and dt asked: bodies share a few damping values, and a powf per
  // body twice a step was a visible cost.
  struct DampingFactor {
    btScalar damping = -1.0f, dt = -1.0f, value = 1.0f;
    btScalar factor(btScalar d, btScalar step) {
      if (d != damping || step != dt) {
        damping = d;
        dt = step;
        value = btPow(btScalar(1) - d, step);
      }
      return value;
    }
  };
  static int islandOf(const btPersistentManifold* m) {
    const int a = m->getBody0()->getIslandTag();
    return a >= 0 ? a : m->getBody1()->getIslandTag();
  }
  struct IslandOrder {
    bool operator()(const btPersistentManifold* l, const btPersistentManifold* r) const {
      return islandOf(l) < islandOf(r);
    }
  };
  SweepDispatcher* sweepDispatcher_;
  DampingFactor linearDamping_, angularDamping_;
  std::vector<char> awakeIsland_;                         // by island tag
  btAlignedObjectArray<btPersistentManifold*> contacts_;  // to solve this step
  btAlignedObjectArray<btCollisionObject*> solveBodies_;
};

// True when some leaf of the tree below n overlaps v.
bool anyOverlap(const btDbvtNode* n, const btDbvtVolume& v) {
  if (!n || !Intersect(n->volume, v)) return false;
  if (n->isleaf()) return true;
  return anyOverlap(n->childs[0], v) || anyOverlap(n->childs[1], v);
}

}  // namespace

struct BodyRec;

struct ColliderRec {
  Collider* collider = nullptr;
  Ref<Collider> ref;
  std::uint64_t id = 0;     // registration id: a re-enabled collider is a new one for pairs
  std::uint64_t order = 0;  // the component's creation order: the dispatch order
  std::size_t index = 0;    // in Impl::colliders

  BodyRec* body = nullptr;   // the body it moves with; null: static (or dormant)
  bool dormant = false;      // its Rigidbody is switched off: out of the world
  bool needsResolve = true;  // look for its Rigidbody again
  bool laidOut = false;      // the Bullet objects below match trigger/body

  // What the Bullet objects were built from.
  Collider::Shape shape = Collider::Shape::Box;
  Vec3 localSize{-1.0f};
  Vec3 localCenter{0.0f};
  Vec3 halfExtents{-1.0f};
  bool trigger = false;
  float friction = 0.0f;
  float restitution = 0.0f;
  unsigned long long stamp = ~0ull;       // transform stamp the pose was taken at
  unsigned long long scaleStamp = ~0ull;  // transform scale stamp the shape was built at
  Vec3 relPos{0.0f};                      // pose in its body's frame (solids of a body)
  Quat relRot = kIdentityRotation;
  bool badReported = false;

  std::unique_ptr<btCollisionShape> shapeObj;
  // A trigger's proxy (kStaticTrigger / kMovingTrigger), or the stand-in of one solid of a body
  // with several (kMovingSolid); no contact response either way.
  std::unique_ptr<btCollisionObject> proxy;
  int proxyGroup = 0;                        // 0: no proxy in the world
  std::unique_ptr<btCollisionObject> solid;  // a static solid collider
  btDbvtNode* sweepLeaf = nullptr;           // the solid's bounds among the sweep targets

  bool isTrigger() const { return proxyGroup == kStaticTrigger || proxyGroup == kMovingTrigger; }
};

struct BodyRec {
  Rigidbody* rb = nullptr;
  std::size_t index = 0;
  std::unique_ptr<btRigidBody> body;  // made at the first step after it joined
  std::unique_ptr<btCompoundShape> compound;
  std::vector<ColliderRec*> solids;  // solid colliders moving with it, creation order
  ColliderRec* identity = nullptr;   // its only solid: the body stands for it in trigger pairs
  bool shapeDirty = true;
  bool inWorld = false;
  bool wasActive = false;                   // awake at the start of the step
  unsigned long long writtenStamp = ~0ull;  // transform stamp after the last write-back/teleport
  // Settings the body was configured with.
  bool kinematic = false;
  bool gravity = true;
  bool freeze = false;
  float mass = 1.0f;
  float drag = 0.0f;
  float angularDrag = 0.05f;
  float ccdThreshold = 0.0f;       // motion per step above which it is swept (0: never)
  btVector3 boundCenter{0, 0, 0};  // a sphere round its shape (with margins), in its own frame
  float boundRadius = 0.0f;
  btDbvtNode* sweepLeaf = nullptr;  // a kinematic body's bounds among the sweep targets
  bool badMassReported = false;
  bool badPoseReported = false;
};

namespace {

struct PairKey {
  std::uint64_t a = 0, b = 0;  // registration ids, lower creation order first
  bool operator==(const PairKey&) const = default;
};
struct PairKeyHash {
  std::size_t operator()(const PairKey& k) const {
    return std::hash<std::uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b);
  }
};

struct Pair {
  ColliderRec* a = nullptr;  // lower creation order
  ColliderRec* b = nullptr;
  std::uint64_t step = 0;  // last step it was seen overlapping
  bool enteredA = false;   // a's object got Enter
  bool enteredB = false;
};

enum class EventKind { Exit = 0, Enter = 1, Stay = 2 };

struct Event {
  EventKind kind;
  std::uint64_t orderA, orderB;
  PairKey key;
  Ref<Collider> a, b;
  bool toA = true, toB = true;  // exits: only to a side that had its Enter
};

const BodyRec* bodyOf(const btCollisionObject* o) {
  if (o->getUserIndex() == kBodyTag) return static_cast<const BodyRec*>(o->getUserPointer());
  if (o->getUserIndex() == kColliderTag)
    return static_cast<const ColliderRec*>(o->getUserPointer())->body;
  return nullptr;
}

// The collider a collision object stands for in a trigger pair (null: none).
ColliderRec* colliderOf(const btCollisionObject* o) {
  if (o->getUserIndex() == kColliderTag) return static_cast<ColliderRec*>(o->getUserPointer());
  if (o->getUserIndex() == kBodyTag)
    return static_cast<const BodyRec*>(o->getUserPointer())->identity;
  return nullptr;
}

// Groups and masks, and never two parts of the same body.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const BodyRec* a = bodyOf(static_cast<btCollisionObject*>(p0->m_clientObject));
    const BodyRec* b = bodyOf(static_cast<btCollisionObject*>(p1->m_clientObject));
    return !(a && a == b);
  }
};

}  // namespace

struct PhysicsWorld::Impl {
  explicit Impl(Engine& e) : engine(e) {
    gCalculateCombinedFrictionCallback = &averageFriction;
    gCalculateCombinedRestitutionCallback = &maxRestitution;
    // Moved bodies are paired in one batch per step, not one tree query each.
    broadphase.m_deferedcollide = true;
    dynamics.setGravity(toBt(gravity));
    // Only awake objects get their bounds refreshed; static ones are refreshed when moved.
    dynamics.setForceUpdateAllAabbs(false);
    dynamics.getPairCache()->setOverlapFilterCallback(&filter);
    dynamics.getSolverInfo().m_numIterations = kDefaultSolverIterations;
    // A moved leaf goes back into the bounds tree from just above where it was, not from the root:
    // a burst of pieces moves far every step, and the descent from the root was the largest single
    // cost of such a step. Bullet's incremental pass each step keeps the tree in shape.
    broadphase.m_sets[0].m_lkhd = 1;
    // Leaves hold their objects' bounds as they are, with no margin (Bullet's is 5 cm, process-wide
    // like the callbacks above), and every step drops the pairs whose leaves no longer meet
    // (Bullet's 10% a step left separated pairs to the narrowphase for several steps). A margin
    // saves re-inserting a moved leaf, but a burst's pieces fly close together: each centimetre
    // of margin paired more of them than the saved re-inserts were worth.
    gDbvtMargin = 0.0f;
    broadphase.m_cupdates = 100;
  }
  ~Impl() { clearAll(); }

  // Bullet builds its pools of contact manifolds and collision algorithms up front, every element
  // linked and so resident: 4096 of each by default, 4.5 MB. The game's busiest moment holds under
  // 200 touching pairs and the burst benchmark about 120; past its pool Bullet takes from the heap.
  static btDefaultCollisionConstructionInfo poolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
  }

  Engine& engine;
  Vec3 gravity{0.0f, -9.81f, 0.0f};

  btDefaultCollisionConfiguration config{poolSizes()};
  btSphereShape placeholder{
      0.05f};  // the shape of a body without solid colliders (collides with nothing)
  PairFilter filter;
  SweepDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  DynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
  btDbvt sweepTargets;  // bounds of the static solids and kinematic bodies, for chooseSweptBodies

  std::vector<std::unique_ptr<ColliderRec>> colliders;
  std::vector<std::unique_ptr<BodyRec>> bodies;
  std::unordered_map<PairKey, Pair, PairKeyHash> pairs;
  std::vector<std::unique_ptr<btCollisionShape>> graveyard;  // shapes a compound may still point at
  std::vector<Event> events;
  std::uint64_t nextId = 1;
  std::uint64_t stepCount = 0;

  // ---- helpers ----

  void logOnce(bool& reported, const Component& c, const std::string& text) {
    if (reported) return;
    reported = true;
    engine.log().error(std::string(c.typeName()) + " on " + c.gameObject().path() + ": " + text);
  }

  static PairKey keyOf(const ColliderRec* x, const ColliderRec* y) {
    return x->order < y->order ? PairKey{x->id, y->id} : PairKey{y->id, x->id};
  }

  // Sleeping bodies are not looked at by Bullet; anything that appears, moves or goes away next
  // to them wakes them so their contacts and overlaps are found again.
  void wakeBodiesNear(const btVector3& mn, const btVector3& mx) {
    for (auto& br : bodies) {
      if (!br->body || !br->inWorld || br->body->isActive()) continue;
      btVector3 bmn, bmx;
      br->body->getAabb(bmn, bmx);
      if (bmn.x() <= mx.x() && bmx.x() >= mn.x() && bmn.y() <= mx.y() && bmx.y() >= mn.y() &&
          bmn.z() <= mx.z() && bmx.z() >= mn.z())
        br->body->activate(true);
    }
  }

  void wakeAround(const btCollisionObject& o) {
    btVector3 mn, mx;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), mn, mx);
    const btVector3 pad(0.1f, 0.1f, 0.1f);
    wakeBodiesNear(mn - pad, mx + pad);
  }

  // ---- colliders ----

  bool colliderPose(ColliderRec& r, btTransform& out) {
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
  void setProxy(ColliderRec& r, int group) {
    if (group == r.proxyGroup) return;
    if (r.proxyGroup) {
      if (r.proxyGroup == kStaticTrigger) wakeAround(*r.proxy);
      dynamics.removeCollisionObject(r.proxy.get());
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
    dynamics.addCollisionObject(r.proxy.get(), group, proxyMask(group));
    // A static trigger sleeps like the ground; moving proxies are looked at every step.
    r.proxy->forceActivationState(moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    if (!moving) wakeAround(*r.proxy);
  }

  void setStaticSolid(ColliderRec& r, bool want) {
    if (want == static_cast<bool>(r.solid)) return;
    if (!want) {
      wakeAround(*r.solid);
      dynamics.removeCollisionObject(r.solid.get());
      r.solid.reset();
      dropSweepLeaf(r.sweepLeaf);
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
    dynamics.addCollisionObject(r.solid.get(), kStaticSolidGroup, kStaticSolidMask);
    r.solid->forceActivationState(ISLAND_SLEEPING);
    r.sweepLeaf = sweepTargets.insert(boundsOf(*r.solid), &r);
    wakeAround(*r.solid);
  }

  static btDbvtVolume boundsOf(const btCollisionObject& o) {
    btVector3 mn, mx;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), mn, mx);
    return btDbvtVolume::FromMM(mn, mx);
  }

  void dropSweepLeaf(btDbvtNode*& leaf) {
    if (leaf) sweepTargets.remove(leaf);
    leaf = nullptr;
  }

  // Keeps a sweep target's leaf on its object's bounds.
  void moveSweepLeaf(btDbvtNode* leaf, const btCollisionObject& o) {
    if (!leaf) return;
    btDbvtVolume v = boundsOf(o);
    if (v.Mins() != leaf->volume.Mins() || v.Maxs() != leaf->volume.Maxs())
      sweepTargets.update(leaf, v);
  }

  void joinBody(ColliderRec& r) {
    auto& s = r.body->solids;
    if (std::find(s.begin(), s.end(), &r) != s.end()) return;
    s.insert(std::upper_bound(
                 s.begin(), s.end(), &r,
                 [](const ColliderRec* x, const ColliderRec* y) { return x->order < y->order; }),
             &r);
    r.body->shapeDirty = true;
  }

  void leaveBody(ColliderRec& r) {
    if (!r.body) return;
    auto& s = r.body->solids;
    if (std::find(s.begin(), s.end(), &r) == s.end()) return;
    s.erase(std::remove(s.begin(), s.end(), &r), s.end());
    if (r.body->identity == &r) r.body->identity = nullptr;  // until the body is rebuilt
    if (r.proxyGroup == kMovingSolid) setProxy(r, 0);
    r.body->shapeDirty = true;
  }

  // Takes r out of the world entirely (proxy, static solid, body membership).
  void unplace(ColliderRec& r) {
    setProxy(r, 0);
    setStaticSolid(r, false);
    leaveBody(r);
    r.laidOut = false;
  }

  // Takes every overlap of r out of the pair table; the other sides' Exit events go to exits.
  void endPairsOf(ColliderRec& r, std::vector<Event>& exits) {
    for (auto it = pairs.begin(); it != pairs.end();) {
      Pair& p = it->second;
      if (p.a == &r || p.b == &r) {
        Event e{EventKind::Exit, p.a->order, p.b->order, it->first, p.a->ref, p.b->ref};
        // Only the side that stays hears about it, and only if it heard the Enter.
        e.toA = p.a != &r && p.enteredA;
        e.toB = p.b != &r && p.enteredB;
        if (e.toA || e.toB) exits.push_back(e);
        it = pairs.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Removes r from the world and from the table (r is freed). Exits are appended to exits.
  void dropCollider(ColliderRec& r, std::vector<Event>& exits) {
    endPairsOf(r, exits);
    unplace(r);
    r.body = nullptr;
    if (r.shapeObj) graveyard.push_back(std::move(r.shapeObj));
    r.collider->world_ = nullptr;
    r.collider->record_ = nullptr;
    const std::size_t i = r.index;
    if (i + 1 != colliders.size()) {
      colliders[i] = std::move(colliders.back());
      colliders[i]->index = i;
    }
    colliders.pop_back();
  }

  // Rebuilds the Bullet shape from the collider's fields; false if the fields are unusable.
  bool refreshShape(ColliderRec& r) {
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

  void placeStatic(ColliderRec& r) {
    btTransform pose(btTransform::getIdentity());
    if (!colliderPose(r, pose)) return;
    for (btCollisionObject* o : {r.proxyGroup ? r.proxy.get() : nullptr, r.solid.get()}) {
      if (!o) continue;
      const bool sleeping = !o->isActive();
      if (sleeping) wakeAround(*o);
      o->setWorldTransform(pose);
      dynamics.updateSingleAabb(o);
      if (sleeping) wakeAround(*o);
    }
    if (r.solid) moveSweepLeaf(r.sweepLeaf, *r.solid);
  }

  void computeRelativePose(const ColliderRec& r, Vec3& pos, Quat& rot) const {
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

  // Puts r in the world as it should be now: attached or static, trigger or solid, placed where
  // its transform says.
  void syncCollider(ColliderRec& r) {
    Collider& c = *r.collider;
    const unsigned long long stamp = c.transform().changeStamp();
    const bool moved = stamp != r.stamp;
    // A move can mean a new parent, so a new body; not for a collider on its body's own object.
    if (moved && !(r.body && &r.body->rb->gameObject() == &c.gameObject())) r.needsResolve = true;
    if (r.needsResolve) {
      r.needsResolve = false;
      Rigidbody* rb = c.attachedRigidbody();
      BodyRec* body = rb ? static_cast<BodyRec*>(rb->record_) : nullptr;
      const bool dormant = rb && !body;
      if (body != r.body || dormant != r.dormant) {
        std::vector<Event> exits;
        if (dormant) endPairsOf(r, exits);  // its overlaps end as if it were switched off
        appendExits(exits);
        unplace(r);
        r.body = body;
        r.dormant = dormant;
      }
    }
    if (r.dormant) return;

    // A move or turn leaves the shape as it is; a new scale, size, center or kind rebuilds it.
    const unsigned long long scaleStamp = c.transform().scaleStamp();
    const bool paramsChanged = scaleStamp != r.scaleStamp || !r.shapeObj ||
                               c.localSize() != r.localSize || c.localCenter() != r.localCenter ||
                               c.shape() != r.shape;
    if (paramsChanged) {
      if (!refreshShape(r)) {
        r.scaleStamp = ~0ull;  // out until its fields are usable again
        std::vector<Event> exits;
        endPairsOf(r, exits);
        appendExits(exits);
        unplace(r);
        return;
      }
      r.scaleStamp = scaleStamp;
    }

    // Layout: trigger/solid and static/moving decide the Bullet objects.
    const bool trigger = c.isTrigger;
    bool laidOutNow = false;
    if (!r.laidOut || trigger != r.trigger) {
      r.trigger = trigger;
      r.laidOut = true;
      laidOutNow = true;
      if (trigger) {
        leaveBody(r);
        setStaticSolid(r, false);
        setProxy(r, r.body ? kMovingTrigger : kStaticTrigger);
      } else {
        if (r.isTrigger()) setProxy(r, 0);
        setStaticSolid(r, !r.body);
        if (r.body) joinBody(r);
      }
    }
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

  // Moving proxies (triggers and stand-ins of a body) follow their transforms.
  void placeMovingProxy(ColliderRec& r) {
    if (!r.body || !r.proxyGroup) return;
    btTransform pose(btTransform::getIdentity());
    if (colliderPose(r, pose)) r.proxy->setWorldTransform(pose);
  }

  void appendExits(std::vector<Event>& exits) {
    events.insert(events.end(), exits.begin(), exits.end());
  }

  // ---- bodies ----

  void removeBodyFromWorld(BodyRec& br) {
    if (br.body && br.inWorld) {
      wakeAround(*br.body);
      dynamics.removeRigidBody(br.body.get());
    }
    br.inWorld = false;
    dropSweepLeaf(br.sweepLeaf);
  }

  // Colliders at or below obj look for their Rigidbody again at the next step.
  void markSubtree(GameObject& obj) {
    for (const auto& comp : obj.components())
      if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->record_)
        static_cast<ColliderRec*>(c->record_)->needsResolve = true;
    for (Transform* child : obj.transform().children()) markSubtree(child->gameObject());
  }

  void dropBody(BodyRec& br) {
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
    const std::size_t i = br.index;
    if (i + 1 != bodies.size()) {
      bodies[i] = std::move(bodies.back());
      bodies[i]->index = i;
    }
    bodies.pop_back();
  }

  btTransform bodyPose(BodyRec& br, bool& ok) {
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

  // (Re)configures a body: shape, mass, flags, material, stand-ins; leaves it in the world.
  void configure(BodyRec& br) {
    Rigidbody& rb = *br.rb;
    removeBodyFromWorld(br);
    btCollisionShape* shape = &placeholder;
    br.compound.reset();
    float minHalf = 0.0f;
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
    // One solid: the body itself is its trigger partner. Several: each gets a stand-in proxy.
    br.identity = br.solids.size() == 1 ? br.solids.front() : nullptr;
    for (ColliderRec* s : br.solids) setProxy(*s, br.solids.size() > 1 ? kMovingSolid : 0);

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
      br.writtenStamp = rb.transform().changeStamp();
    }
    btRigidBody& b = *br.body;
    b.setCollisionShape(shape);
    b.setMassProps(bodyMass, inertia);
    b.updateInertiaTensor();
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
    int group = 0, mask = 0;
    if (!br.solids.empty()) {
      b.setFriction(br.solids.front()->collider->friction);
      b.setRestitution(br.solids.front()->collider->restitution);
      // Fast bodies (the farmer runs 1.5 m per step) must not pass through thin fences; the
      // threshold is switched on step by step where there is something to pass through.
      br.ccdThreshold = br.kinematic ? 0.0f : 0.5f * minHalf;
      b.setCcdMotionThreshold(0.0f);
      b.setCcdSweptSphereRadius(0.9f * minHalf);
      shape->getBoundingSphere(br.boundCenter, br.boundRadius);
      const bool single = br.identity != nullptr;
      group = kDynBody | (single ? kMovingSolid : 0);
      mask = kDynBody | (br.kinematic ? 0 : kDynStatic) |
             (single ? kStaticTrigger | kMovingTrigger : 0);
    } else {
      br.ccdThreshold = 0.0f;
      b.setCcdMotionThreshold(0.0f);
    }
    // Gyroscopic torque is left out, as PhysX and most game engines do by default: it changes
    // nothing one sees on a game's boxes and spheres, and was a tenth of the cost of a body.
    b.setFlags(b.getFlags() & ~BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY);
    dynamics.addRigidBody(&b, group, mask);
    b.setGravity(br.gravity ? toBt(gravity) : btVector3(0, 0, 0));
    b.forceActivationState(br.kinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
    b.activate(true);
    br.inWorld = true;
    if (br.kinematic && !br.solids.empty()) br.sweepLeaf = sweepTargets.insert(boundsOf(b), &br);
    br.shapeDirty = false;
  }

  void syncBody(BodyRec& br) {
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
        if (br.inWorld && br.kinematic) dynamics.updateSingleAabb(&b);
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
    if (br.sweepLeaf) moveSweepLeaf(br.sweepLeaf, b);  // before any body looks for sweep targets
  }

  void writeBack(BodyRec& br) {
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

  // Decides which bodies the next Bullet step sweeps: those moving fast enough for their CCD
  // threshold with a static or kinematic solid within reach. The reach is twice the motion their
  // velocity, pending forces and gravity give for the step, plus a margin, so a body sped up by a
  // collision in the step is still covered in all but extreme cases.
  void chooseSweptBodies(float dt) {
    dynamics.swept.resize(0);
    for (auto& br : bodies) {
      if (!br->body || !br->inWorld || br->ccdThreshold <= 0.0f) continue;
      btRigidBody& b = *br->body;
      bool sweep = false;
      if (b.isActive() && sweepTargets.m_root) {
        const btVector3 v =
            b.getLinearVelocity() + (b.getTotalForce() * b.getInvMass() + b.getGravity()) * dt;
        const float reach = 2.0f * v.length() * dt + kSweepMargin;
        // The sphere round the shape, grown by the reach, holds the padded bounds tested below:
        // nothing within it, nothing within them (most flying bodies, for one root test).
        const float ball = br->boundRadius * 1.0001f + 1e-4f + reach;
        if (reach > br->ccdThreshold &&
            Intersect(sweepTargets.m_root->volume,
                      btDbvtVolume::FromCR(b.getWorldTransform() * br->boundCenter, ball))) {
          btVector3 mn, mx;
          b.getCollisionShape()->getAabb(b.getWorldTransform(), mn, mx);
          const btVector3 pad(reach, reach, reach);
          sweep = anyOverlap(sweepTargets.m_root, btDbvtVolume::FromMM(mn - pad, mx + pad));
        }
      }
      b.setCcdMotionThreshold(sweep ? br->ccdThreshold : 0.0f);
      if (sweep) dynamics.swept.push_back(&b);
    }
    dynamics.getDispatchInfo().m_useContinuous = dynamics.swept.size() > 0;
  }

  // ---- events ----

  void deliver(EventKind kind, const Ref<Collider>& to, const Ref<Collider>& from,
               const PairKey* key) {
    const char* what = kind == EventKind::Enter  ? "onTriggerEnter"
                       : kind == EventKind::Stay ? "onTriggerStay"
                                                 : "onTriggerExit";
    for (std::size_t i = 0;; ++i) {
      Collider* recv = to.get();
      Collider* other = from.get();
      if (!recv || !other || !recv->isActiveAndEnabled()) return;
      if (key) {
        if (!pairs.count(*key)) return;  // the overlap ended meanwhile; its Exit went out then
        if (!other->isActiveAndEnabled()) return;  // destroyed in a callback: its Exit follows
      }
      const auto& comps = recv->gameObject().components();
      if (i >= comps.size()) return;
      Component* c = comps[i].get();
      engine.guard(c, what, [&] {
        switch (kind) {
          case EventKind::Enter:
            c->onTriggerEnter(*other);
            break;
          case EventKind::Stay:
            c->onTriggerStay(*other);
            break;
          case EventKind::Exit:
            c->onTriggerExit(*other);
            break;
        }
      });
    }
  }

  void deliverExits(const std::vector<Event>& exits) {
    for (const Event& e : exits) {
      if (e.toA) deliver(EventKind::Exit, e.a, e.b, nullptr);
      if (e.toB) deliver(EventKind::Exit, e.b, e.a, nullptr);
    }
  }

  // Reads the trigger pairs off this step's contact manifolds (Bullet's broadphase and narrowphase
  // ran inside the step, on the poses it started from).
  void findOverlaps() {
    ++stepCount;
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      if (m->getNumContacts() == 0) continue;
      ColliderRec* x = colliderOf(m->getBody0());
      ColliderRec* y = colliderOf(m->getBody1());
      if (!x || !y || !(x->isTrigger() || y->isTrigger())) continue;
      bool touching = false;
      for (int j = 0; j < m->getNumContacts() && !touching; ++j)
        touching = m->getContactPoint(j).getDistance() <= 0.0f;
      if (!touching) continue;
      if (y->order < x->order) std::swap(x, y);
      const PairKey key{x->id, y->id};
      auto [it, inserted] = pairs.try_emplace(key);
      Pair& p = it->second;
      if (inserted) {
        p.a = x;
        p.b = y;
        events.push_back(Event{EventKind::Enter, x->order, y->order, key, x->ref, y->ref});
      }
      p.step = stepCount;
      events.push_back(Event{EventKind::Stay, x->order, y->order, key, x->ref, y->ref});
    }
    for (auto it = pairs.begin(); it != pairs.end();) {
      Pair& p = it->second;
      if (p.step != stepCount) {
        Event e{EventKind::Exit, p.a->order, p.b->order, it->first, p.a->ref, p.b->ref};
        e.toA = p.enteredA;
        e.toB = p.enteredB;
        if (e.toA || e.toB) events.push_back(e);
        it = pairs.erase(it);
      } else {
        ++it;
      }
    }
  }

  void dispatch() {
    std::vector<Event> list;
    list.swap(events);
    std::stable_sort(list.begin(), list.end(), [](const Event& l, const Event& r) {
      if (l.kind != r.kind) return l.kind < r.kind;
      if (l.orderA != r.orderA) return l.orderA < r.orderA;
      return l.orderB < r.orderB;
    });
    for (const Event& e : list) {
      if (e.kind == EventKind::Exit) {
        if (e.toA) deliver(EventKind::Exit, e.a, e.b, nullptr);
        if (e.toB) deliver(EventKind::Exit, e.b, e.a, nullptr);
        continue;
      }
      for (int side = 0; side < 2; ++side) {
        auto it = pairs.find(e.key);
        if (it == pairs.end()) break;
        Pair& p = it->second;
        bool& entered = side == 0 ? p.enteredA : p.enteredB;
        if (e.kind == EventKind::Enter)
          entered = true;
        else if (!entered)
          continue;  // no Stay without its Enter
        if (side == 0)
          deliver(e.kind, e.a, e.b, &e.key);
        else
          deliver(e.kind, e.b, e.a, &e.key);
      }
    }
  }

  // ---- the step ----

  void step(float dt) {
    // Objects destroyed during this frame's steps leave now (their onDisable comes at the end of
    // the frame); the other sides hear their Exit in this step's dispatch. Looked for only while
    // the scene holds marked objects: the look touches every body and collider.
    if (engine.scene().hasPendingDestroys()) {
      for (std::size_t i = bodies.size(); i-- > 0;)
        if (bodies[i]->rb->gameObject().isDestroyed()) dropBody(*bodies[i]);
      for (std::size_t i = colliders.size(); i-- > 0;)
        if (colliders[i]->collider->gameObject().isDestroyed()) {
          std::vector<Event> exits;
          dropCollider(*colliders[i], exits);
          appendExits(exits);
        }
    }

    for (std::size_t i = 0; i < colliders.size(); ++i) syncCollider(*colliders[i]);
    for (auto& br : bodies) syncBody(*br);
    graveyard.clear();
    chooseSweptBodies(dt);

    dynamics.stepSimulation(dt, 0, dt);

    for (auto& br : bodies) writeBack(*br);
    // Colliders carried by the bodies: their proxies follow, and the move is not taken for code's.
    for (auto& r : colliders) {
      if (!r->body) continue;
      const unsigned long long s = r->collider->transform().changeStamp();
      if (s == r->stamp) continue;
      placeMovingProxy(*r);
      r->stamp = s;
    }
    findOverlaps();
    dispatch();
  }

  void clearAll() {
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
    pairs.clear();
    events.clear();
    bodies.clear();
    colliders.clear();
    graveyard.clear();
  }
};

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine)) {}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::step(float dt) { impl_->step(dt); }

void PhysicsWorld::clear() { impl_->clearAll(); }

Vec3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::setGravity(const Vec3& g) {
  impl_->gravity = g;
  impl_->dynamics.setGravity(toBt(g));
  for (auto& br : impl_->bodies)
    if (br->body && br->gravity) {
      br->body->setGravity(toBt(g));
      br->body->activate(true);
    }
}

int PhysicsWorld::solverIterations() const {
  return impl_->dynamics.getSolverInfo().m_numIterations;
}

void PhysicsWorld::setSolverIterations(int n) {
  if (n < 1)
    throw std::invalid_argument("solver iterations must be 1 or more, not " + std::to_string(n));
  impl_->dynamics.getSolverInfo().m_numIterations = n;
}

std::size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }

std::size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }

std::size_t PhysicsWorld::overlapCount() const { return impl_->pairs.size(); }

std::uint64_t PhysicsWorld::stepCount() const { return impl_->stepCount; }

bool PhysicsWorld::overlapping(const Collider& a, const Collider& b) const {
  const auto* x = static_cast<const ColliderRec*>(a.record_);
  const auto* y = static_cast<const ColliderRec*>(b.record_);
  if (!x || !y || a.world_ != this || b.world_ != this) return false;
  return impl_->pairs.count(Impl::keyOf(x, y)) != 0;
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
  c.record_ = rec.get();
  impl_->colliders.push_back(std::move(rec));
}

void PhysicsWorld::removeCollider(Collider& c, bool deliverExits) {
  if (c.world_ != this || !c.record_) return;
  std::vector<Event> exits;
  impl_->dropCollider(*static_cast<ColliderRec*>(c.record_), exits);
  if (deliverExits) impl_->deliverExits(exits);
}

void PhysicsWorld::addBody(Rigidbody& rb) {
  if (rb.world_) return;
  auto rec = std::make_unique<BodyRec>();
  rec->rb = &rb;
  rec->index = impl_->bodies.size();
  rb.world_ = this;
  rb.record_ = rec.get();
  impl_->bodies.push_back(std::move(rec));
  impl_->markSubtree(rb.gameObject());
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
  if (rb.world_ != this || !rb.record_) return;
  impl_->dropBody(*static_cast<BodyRec*>(rb.record_));
}

}  // namespace otlak
