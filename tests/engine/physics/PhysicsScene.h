#pragma once
// Small helpers for the physics tests: a component that writes down the trigger events its
// object receives, and builders for the usual bodies and colliders.

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "support/TestSupport.h"

namespace otlak::test {

// Writes "E other", "S other", "X other" per trigger event, and the deltaTime seen there.
class TriggerLog : public Behaviour {
 public:
  std::vector<std::string> events;
  std::vector<std::string>* sink = nullptr;  // also written here when set (outlives the object)
  std::vector<float> deltaTimes;
  std::function<void(char kind, Collider& other)> react;  // runs after the entry is written

  void onTriggerEnter(Collider& other) override { note('E', other); }
  void onTriggerStay(Collider& other) override { note('S', other); }
  void onTriggerExit(Collider& other) override { note('X', other); }

  std::string take() { return joinAndClear(events); }  // entries since the last take, space-joined

  static std::string joinAndClear(std::vector<std::string>& list) {
    std::string out;
    for (const auto& e : list) out += (out.empty() ? "" : " ") + e;
    list.clear();
    return out;
  }

 private:
  void note(char kind, Collider& other) {
    events.push_back(std::string(1, kind) + " " + other.gameObject().name());
    if (sink) sink->push_back(events.back());
    deltaTimes.push_back(deltaTime());
    if (react) react(kind, other);
  }
};

inline GameObject& makeObject(Scene& scene, const std::string& name, const Vec3& pos,
                              GameObject* parent = nullptr) {
  GameObject& o = scene.createObject(name, parent);
  o.transform().setPosition(pos);
  return o;
}

inline BoxCollider& addBox(GameObject& o, const Vec3& size, bool trigger = false) {
  auto& b = o.addComponent<BoxCollider>();
  b.size = size;
  b.isTrigger = trigger;
  return b;
}

inline SphereCollider& addSphere(GameObject& o, float radius, bool trigger = false) {
  auto& s = o.addComponent<SphereCollider>();
  s.radius = radius;
  s.isTrigger = trigger;
  return s;
}

inline Rigidbody& addBody(GameObject& o, bool gravity = true, bool kinematic = false) {
  auto& rb = o.addComponent<Rigidbody>();
  rb.useGravity = gravity;
  rb.setKinematic(kinematic);
  return rb;
}

// Runs exactly one physics step (one 0.02 s frame).
inline void oneStep(EngineFixture& fx) { fx.frames(1, 0.02f); }

}  // namespace otlak::test
