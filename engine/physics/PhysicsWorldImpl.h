#pragma once
// The inside of PhysicsWorld, shared by its four files (not for use outside engine/physics):
//   PhysicsWorld.cpp   the public calls and Impl::step, the coordinator of the step list in
//                      PhysicsWorld.h
//   BulletWorld.cpp    the Bullet world and its filters: filter groups, the sweep-aware dispatcher,
//                      the dynamics world's overrides (damping, sweeps, islands), the sweep targets
//   WorldSync.cpp      step 1 and 3: colliders and bodies into Bullet objects, and poses back
//   TriggerEvents.cpp  steps 4 and 5: trigger pairs off the contact manifolds, events in order
//
// Index of this header:
//   [SECTION] conversions and small helpers
//   [SECTION] filter groups
//   [SECTION] the Bullet world (BulletWorld.cpp)
//   [SECTION] records of colliders and bodies
//   [SECTION] trigger pairs and events (TriggerEvents.cpp)
//   [SECTION] Impl (WorldSync.cpp, PhysicsWorld.cpp)

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Ref.h"

namespace otlak {

class Component;
class Engine;
class GameObject;

namespace physics_detail {

// ---------------------------------------------------------------------------------------------
// [SECTION] conversions and small helpers
// ---------------------------------------------------------------------------------------------

inline btVector3 toBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
inline Vec3 fromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
inline btQuaternion toBt(const Quat& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quat fromBt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline bool finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
inline bool finite(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
inline bool same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }
inline bool nearlyEqual(const Vec3& a, const Vec3& b) {
  return glm::all(glm::lessThanEqual(glm::abs(a - b), Vec3(1e-5f)));
}
inline bool nearlyEqual(const Quat& a, const Quat& b) {
  return std::abs(glm::dot(a, b)) > 1.0f - 1e-6f;
}
inline btTransform makeTransform(const Vec3& p, const Quat& q) {
  return btTransform(toBt(q), toBt(p));
}

// ---------------------------------------------------------------------------------------------
// [SECTION] filter groups
// ---------------------------------------------------------------------------------------------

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
constexpr int kStaticSolidGroup = kDynStatic | kStaticSolid;
constexpr int kStaticSolidMask = kDynBody | kMovingTrigger;

int proxyMask(int group);  // the mask of a proxy in one of the trigger groups

// What a collision object's user pointer is.
constexpr int kColliderTag = 1;
constexpr int kBodyTag = 2;

// ---------------------------------------------------------------------------------------------
// [SECTION] the Bullet world (BulletWorld.cpp)
// ---------------------------------------------------------------------------------------------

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
  bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
};

class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  DynamicsWorld(SweepDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s,
                btCollisionConfiguration* c)
      : btDiscreteDynamicsWorld(d, b, s, c), sweepDispatcher_(d) {}

  btAlignedObjectArray<btRigidBody*>
      swept;  // the bodies swept in the next step (CCD threshold set)

 protected:
  void predictUnconstraintMotion(btScalar dt) override;
  void createPredictiveContacts(btScalar dt) override;
  void integrateTransforms(btScalar dt) override;
  void solveConstraints(btContactSolverInfo& info) override;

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
  SweepDispatcher* sweepDispatcher_;
  DampingFactor linearDamping_, angularDamping_;
  std::vector<char> awakeIsland_;                         // by island tag
  btAlignedObjectArray<btPersistentManifold*> contacts_;  // to solve this step
  btAlignedObjectArray<btCollisionObject*> solveBodies_;
};

// Groups and masks, and never two parts of the same body.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Everything of Bullet's the world is made of, set up as the game wants it (see the constructor).
struct BulletWorld {
  explicit BulletWorld(const Vec3& gravity);

  btDefaultCollisionConfiguration config;
  btSphereShape placeholder{
      0.05f};  // the shape of a body without solid colliders (collides with nothing)
  PairFilter filter;
  SweepDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  DynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
  btDbvt sweepTargets;  // bounds of the static solids and kinematic bodies, for chooseSweptBodies

  static btDbvtVolume boundsOf(const btCollisionObject& o);
  void dropSweepLeaf(btDbvtNode*& leaf);
  void moveSweepLeaf(btDbvtNode* leaf, const btCollisionObject& o);  // keeps it on o's bounds
  bool nearSweepTarget(const btDbvtVolume& v) const;  // some sweep target's bounds overlap v
};

// ---------------------------------------------------------------------------------------------
// [SECTION] records of colliders and bodies
// ---------------------------------------------------------------------------------------------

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

const BodyRec* bodyOf(const btCollisionObject* o);    // the body o moves with (null: none)
ColliderRec* colliderOf(const btCollisionObject* o);  // what o stands for in a trigger pair

// ---------------------------------------------------------------------------------------------
// [SECTION] trigger pairs and events (TriggerEvents.cpp)
// ---------------------------------------------------------------------------------------------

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

// The overlapping trigger pairs and the events of a step, delivered in the order PhysicsWorld.h
// gives.
struct TriggerEvents {
  explicit TriggerEvents(Engine& e) : engine(e) {}

  Engine& engine;
  std::unordered_map<PairKey, Pair, PairKeyHash> pairs;
  std::vector<Event> events;  // collected for this step's dispatch
  std::uint64_t stepCount = 0;

  static PairKey keyOf(const ColliderRec* x, const ColliderRec* y) {
    return x->order < y->order ? PairKey{x->id, y->id} : PairKey{y->id, x->id};
  }
  // Takes every overlap of r out of the pair table; the other sides' Exit events go to exits.
  void endPairsOf(const ColliderRec& r, std::vector<Event>& exits);
  void append(const std::vector<Event>& exits) {
    events.insert(events.end(), exits.begin(), exits.end());
  }
  // Ends r's overlaps and queues their Exits for this step's dispatch.
  void endPairsNow(const ColliderRec& r) {
    std::vector<Event> exits;
    endPairsOf(r, exits);
    append(exits);
  }
  void deliverExits(const std::vector<Event>& exits);
  // Step 4: the trigger pairs off this step's contact manifolds.
  void findOverlaps(btDispatcher& dispatcher);
  // Step 5: the collected events, sorted, each re-checked just before its call.
  void dispatch();
  void clear() {
    pairs.clear();
    events.clear();
  }

 private:
  void deliver(EventKind kind, const Ref<Collider>& to, const Ref<Collider>& from,
               const PairKey* key);
};

}  // namespace physics_detail

// ---------------------------------------------------------------------------------------------
// [SECTION] Impl (WorldSync.cpp, PhysicsWorld.cpp)
// ---------------------------------------------------------------------------------------------

// The coordinator: owns the Bullet world, the records and the trigger events, and runs the step
// (PhysicsWorld.cpp). The sync of records into Bullet objects is its own (WorldSync.cpp): it is
// PhysicsWorld's member, so it may read the components' world-side fields.
struct PhysicsWorld::Impl {
  using ColliderRec = physics_detail::ColliderRec;
  using BodyRec = physics_detail::BodyRec;

  explicit Impl(Engine& e);
  ~Impl() { clearAll(); }

  Engine& engine;
  Vec3 gravity{0.0f, -9.81f, 0.0f};
  physics_detail::BulletWorld bullet{gravity};
  physics_detail::TriggerEvents triggers{engine};

  std::vector<std::unique_ptr<ColliderRec>> colliders;
  std::vector<std::unique_ptr<BodyRec>> bodies;
  std::vector<std::unique_ptr<btCollisionShape>> graveyard;  // shapes a compound may still point at
  std::uint64_t nextId = 1;

  // ---- the step (PhysicsWorld.cpp) ----
  void step(float dt);
  void clearAll();
  void dropDestroyed();  // objects destroyed during this frame's steps leave

  // ---- sync (WorldSync.cpp) ----
  void logOnce(bool& reported, const Component& c, const std::string& text);
  void wakeBodiesNear(const btVector3& mn, const btVector3& mx);
  void wakeAround(const btCollisionObject& o);
  // colliders
  bool colliderPose(ColliderRec& r, btTransform& out);
  void setProxy(ColliderRec& r, int group);  // puts r's proxy in with the group (0: takes it out)
  void setStaticSolid(ColliderRec& r, bool want);
  void joinBody(ColliderRec& r);
  void leaveBody(ColliderRec& r);
  void unplace(ColliderRec& r);  // takes r out of the world (proxy, static solid, body)
  void dropCollider(ColliderRec& r, std::vector<physics_detail::Event>& exits);  // r is freed
  bool refreshShape(ColliderRec& r);
  void placeStatic(ColliderRec& r);
  void computeRelativePose(const ColliderRec& r, Vec3& pos, Quat& rot) const;
  void syncCollider(ColliderRec& r);
  bool resolveBody(ColliderRec& r);  // false: dormant
  void layOut(ColliderRec& r);
  void placeMovingProxy(ColliderRec& r);
  void followBodies();  // the proxies of colliders carried by bodies, after the write-back
  // bodies
  void removeBodyFromWorld(BodyRec& br);
  void markSubtree(GameObject& obj);
  void dropBody(BodyRec& br);
  btTransform bodyPose(BodyRec& br, bool& ok);
  void configure(BodyRec& br);
  btCollisionShape* buildBodyShape(BodyRec& br, float& minHalf);
  float takeSettings(BodyRec& br);
  void setMotion(BodyRec& br);
  void addToWorld(BodyRec& br, btCollisionShape& shape, float minHalf);
  void syncBody(BodyRec& br);
  void writeBack(BodyRec& br);
  void chooseSweptBodies(float dt);
};

}  // namespace otlak
