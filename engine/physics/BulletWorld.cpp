// The Bullet world and its filters (PhysicsWorldImpl.h has the map of the physics files).
//
// Index:
//   [SECTION] filter groups and the pair filter
//   [SECTION] the world's set-up
//   [SECTION] sweeps: the dispatcher and the dynamics world's CCD phases
//   [SECTION] the island pass
//   [SECTION] sweep targets

#include <algorithm>
#include <vector>

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>

#include "engine/physics/PhysicsWorldImpl.h"

namespace otlak::physics_detail {

namespace {

// Material combination for every contact: friction by average, bounciness by the bouncier side.
btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar maxRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return std::max(a->getRestitution(), b->getRestitution());
}

// Bullet builds its pools of contact manifolds and collision algorithms up front, every element
// linked and so resident: 4096 of each by default, 4.5 MB. The game's busiest moment holds under
// 200 touching pairs and the burst benchmark about 120; past its pool Bullet takes from the heap.
btDefaultCollisionConstructionInfo poolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = 512;
  info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
  return info;
}

constexpr int kDefaultSolverIterations = 6;

// True when some leaf of the tree below n overlaps v.
bool anyOverlap(const btDbvtNode* n, const btDbvtVolume& v) {
  if (!n || !Intersect(n->volume, v)) return false;
  if (n->isleaf()) return true;
  return anyOverlap(n->childs[0], v) || anyOverlap(n->childs[1], v);
}

int islandOf(const btPersistentManifold* m) {
  const int a = m->getBody0()->getIslandTag();
  return a >= 0 ? a : m->getBody1()->getIslandTag();
}
struct IslandOrder {
  bool operator()(const btPersistentManifold* l, const btPersistentManifold* r) const {
    return islandOf(l) < islandOf(r);
  }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// [SECTION] filter groups and the pair filter
// ---------------------------------------------------------------------------------------------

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

const BodyRec* bodyOf(const btCollisionObject* o) {
  if (o->getUserIndex() == kBodyTag) return static_cast<const BodyRec*>(o->getUserPointer());
  if (o->getUserIndex() == kColliderTag)
    return static_cast<const ColliderRec*>(o->getUserPointer())->body;
  return nullptr;
}

ColliderRec* colliderOf(const btCollisionObject* o) {
  if (o->getUserIndex() == kColliderTag) return static_cast<ColliderRec*>(o->getUserPointer());
  if (o->getUserIndex() == kBodyTag)
    return static_cast<const BodyRec*>(o->getUserPointer())->identity;
  return nullptr;
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
  if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
      !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
    return false;
  const BodyRec* a = bodyOf(static_cast<btCollisionObject*>(p0->m_clientObject));
  const BodyRec* b = bodyOf(static_cast<btCollisionObject*>(p1->m_clientObject));
  return !(a && a == b);
}

// ---------------------------------------------------------------------------------------------
// [SECTION] the world's set-up
// ---------------------------------------------------------------------------------------------

BulletWorld::BulletWorld(const Vec3& gravity) : config(poolSizes()) {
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

// ---------------------------------------------------------------------------------------------
// [SECTION] sweeps: the dispatcher and the dynamics world's CCD phases
// ---------------------------------------------------------------------------------------------

bool SweepDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
  if (sweeping && !b->isStaticOrKinematicObject()) return false;
  return btCollisionDispatcher::needsCollision(a, b);
}

void DynamicsWorld::predictUnconstraintMotion(btScalar dt) {
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* b = m_nonStaticRigidBodies[i];
    if (b->isStaticOrKinematicObject()) continue;
    // Bullet's applyDamping, v *= (1 - d)^dt, with the power worked out once per distinct d.
    b->setLinearVelocity(b->getLinearVelocity() * linearDamping_.factor(b->getLinearDamping(), dt));
    b->setAngularVelocity(b->getAngularVelocity() *
                          angularDamping_.factor(b->getAngularDamping(), dt));
    // The predicted pose widens the bounds for the sweeps; the others keep their current one.
    if (b->getCcdMotionThreshold() > 0.0f)
      b->predictIntegratedTransform(dt, b->getInterpolationWorldTransform());
    else
      b->setInterpolationWorldTransform(b->getWorldTransform());
  }
}

void DynamicsWorld::createPredictiveContacts(btScalar dt) {
  releasePredictiveContacts();
  if (swept.size() == 0) return;
  sweepDispatcher_->sweeping = true;
  createPredictiveContactsInternal(&swept[0], swept.size(), dt);
  sweepDispatcher_->sweeping = false;
}

void DynamicsWorld::integrateTransforms(btScalar dt) {
  sweepDispatcher_->sweeping = true;
  btDiscreteDynamicsWorld::integrateTransforms(dt);  // sweeps those with a CCD threshold
  sweepDispatcher_->sweeping = false;
}

// ---------------------------------------------------------------------------------------------
// [SECTION] the island pass
// ---------------------------------------------------------------------------------------------

// Bullet's island pass sorts every body by island each step, only to hand the awake islands to
// the solver one after another, batched into groups of 128 contacts or more. The islands do not
// touch each other, so one group of every awake island solves each of them exactly as before:
// the same decisions on who sleeps, the contacts in the same order, without the sort of bodies.
// Joints (none in the game) and Bullet's deterministic pair order take Bullet's own way.
void DynamicsWorld::solveConstraints(btContactSolverInfo& info) {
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

// ---------------------------------------------------------------------------------------------
// [SECTION] sweep targets
// ---------------------------------------------------------------------------------------------

btDbvtVolume BulletWorld::boundsOf(const btCollisionObject& o) {
  btVector3 mn, mx;
  o.getCollisionShape()->getAabb(o.getWorldTransform(), mn, mx);
  return btDbvtVolume::FromMM(mn, mx);
}

void BulletWorld::dropSweepLeaf(btDbvtNode*& leaf) {
  if (leaf) sweepTargets.remove(leaf);
  leaf = nullptr;
}

void BulletWorld::moveSweepLeaf(btDbvtNode* leaf, const btCollisionObject& o) {
  if (!leaf) return;
  btDbvtVolume v = boundsOf(o);
  if (v.Mins() != leaf->volume.Mins() || v.Maxs() != leaf->volume.Maxs())
    sweepTargets.update(leaf, v);
}

bool BulletWorld::nearSweepTarget(const btDbvtVolume& v) const {
  return anyOverlap(sweepTargets.m_root, v);
}

}  // namespace otlak::physics_detail
