#pragma once
// The physics world of the scene, on Bullet. Owned by the Engine (engine.physics()) and stepped
// by it in fixed 0.02 s steps (frame step 3). Colliders and rigid bodies register themselves
// when they are enabled and leave when disabled; placement is read from their Transforms at the
// start of each step, so anything placed between steps is where the step starts.
//
// One step, in this order:
//   1. sync: objects destroyed during the steps leave; bodies appear / teleport / follow
//      (kinematic); static colliders follow their transforms; shape, trigger flag and material
//      changes are picked up; velocities set and forces added since the last step are applied
//   2. the Bullet step: bodies and solid colliders collide; triggers are proxies with no contact
//      response, paired by Bullet's broadphase and narrowphase in the same pass
//   3. body poses are written back to the Transforms
//   4. trigger overlaps are read off the contact manifolds (the poses the step started from)
//   5. events are collected, sorted, then dispatched: Exit (separations), then Enter, then Stay,
//      each by the creation order of the pair's two colliders (lower first), and within a pair to
//      the lower collider's object first.
//
// A trigger pair: at least one collider is a trigger, both are enabled on active objects, they
// do not belong to the same body, and at least one belongs to a Rigidbody (two static colliders
// never get events). Callbacks may switch colliders and objects on or off, spawn or destroy:
// each event is re-checked just before each call.
//
// Contact materials combine friction by average and restitution by maximum (Bullet's combine
// callbacks are process-wide; this is the only world type that sets them).

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/core/Math.h"

namespace otlak {

class Collider;
class Engine;
class Rigidbody;

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Engine& engine);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // ---- the engine's side ----
  void step(float dt);  // one fixed step and its trigger events; dt in seconds
  void clear();         // level unload: forgets every body, collider and overlap

  // ---- settings ----
  Vec3 gravity() const;  // m/s^2, (0, -9.81, 0) by default
  void setGravity(const Vec3& g);
  // Contact solver passes per step (for velocities, and as many for pushing overlaps apart). 6 by
  // default, as in the most used game engines: a farm's loose pieces and small stacks settle in
  // that, and Bullet's own 10 make the burst benchmark's frame 6% dearer. Below 1 is refused
  // (std::invalid_argument).
  int solverIterations() const;
  void setSolverIterations(int n);

  // ---- introspection (tests, benchmarks) ----
  std::size_t colliderCount() const;  // colliders in the world (enabled, on active objects)
  std::size_t bodyCount() const;      // rigid bodies in the world
  std::size_t overlapCount() const;   // trigger pairs overlapping after the last step
  std::uint64_t stepCount() const;    // fixed steps run since the world was made
  bool overlapping(const Collider& a, const Collider& b) const;  // after the last step

 private:
  friend class Collider;
  friend class Rigidbody;
  void addCollider(Collider& c);
  void removeCollider(Collider& c, bool deliverExits);
  void addBody(Rigidbody& rb);
  void removeBody(Rigidbody& rb);

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace otlak
