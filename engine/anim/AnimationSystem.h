#pragma once
// Advances every animator once per frame (frame step 6, before lateUpdate).
// (Placeholder until animators land.)

namespace otlak {

class Engine;

class AnimationSystem {
 public:
  explicit AnimationSystem(Engine& engine) : engine_(&engine) {}
  void update(float dt) { (void)dt; }

 private:
  [[maybe_unused]] Engine* engine_;
};

}  // namespace otlak
