#pragma once
// Rigidbody: makes its object and the colliders at or below it (down to the next Rigidbody) one
// simulated body. After each physics step the body's world position (and rotation, unless
// frozen) is written to the object's Transform. Setting the Transform's position or rotation
// between steps teleports the body there, keeping its velocity. A kinematic body follows its
// Transform and is not moved by forces or gravity.
//
// Switching the object off takes the body out of the world and forgets its velocity; switched on
// again it appears wherever its Transform is at the next step. Forces added while it is being
// switched on (say, in another component's onEnable) are kept for that step.
//
// Level fields: "mass" (1), "useGravity" (true), "isKinematic" (false), "freezeRotation" (false),
// "drag" (0), "angularDrag" (0.05). Dump-only: "velocity".

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace otlak {

class PhysicsWorld;

enum class ForceMode {
  Force,    // a force for the next step: velocity change force * dt / mass
  Impulse,  // an impulse: velocity change impulse / mass, at the next step
};

class Rigidbody : public Component {
 public:
  // ---- level-editable ----
  float mass = 1.0f;            // kg, > 0
  bool useGravity = true;       // gravity (0, -9.81, 0) m/s^2
  bool freezeRotation = false;  // physics never turns it; code may still set the rotation
  float drag = 0.0f;            // linear damping per second: v *= exp(-drag * dt)
  float angularDrag = 0.05f;    // the same for the angular velocity

  // ---- velocity and forces (callable any time; applied at the next physics step) ----
  Vec3 velocity() const;  // world m/s after the last step, or the one just set
  // Replaces the velocity at the next step (ignored while kinematic)
  void setVelocity(const Vec3& v);
  Vec3 angularVelocity() const;  // world rad/s, as velocity()
  void setAngularVelocity(const Vec3& w);
  void addForce(const Vec3& force,
                ForceMode mode = ForceMode::Force);  // summed; ignored while kinematic

  // ---- kinematic ----
  bool isKinematic() const { return kinematic_; }
  void setKinematic(bool kinematic) { kinematic_ = kinematic; }  // takes effect at the next step

  ~Rigidbody() override;

 protected:
  void onEnable() override;   // joins the world; the body is made at the next step
  void onDisable() override;  // leaves it, velocity and pending forces forgotten

 private:
  friend class PhysicsWorld;
  friend struct RigidbodyAccess;
  bool kinematic_ = false;
  Vec3 velocity_{0.0f};  // kept while there is no body
  Vec3 angularVelocity_{0.0f};
  Vec3 pendingForce_{0.0f};     // sum of Force-mode forces for the next step
  Vec3 pendingImpulse_{0.0f};   // sum of impulses for the next step
  bool velocityDirty_ = false;  // velocity_ was set and must reach the body
  PhysicsWorld* world_ = nullptr;
  void* record_ = nullptr;  // the world's record of this body, opaque
};

}  // namespace otlak
