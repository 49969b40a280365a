#pragma once
// The physics world of the scene. Stepped by the engine in fixed steps (frame step 3).
// (Placeholder until the Bullet world lands: steps nothing.)

namespace otlak {

class Engine;

class PhysicsWorld {
 public:
  explicit PhysicsWorld(Engine& engine) : engine_(&engine) {}
  void step(float dt) { (void)dt; }  // one fixed step and its trigger events
  void clear() {}                    // level unload

 private:
  [[maybe_unused]] Engine* engine_;
};

}  // namespace otlak
