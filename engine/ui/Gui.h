#pragma once
// The immediate-mode GUI pass handed to onGui (frame step 8). (Placeholder until widgets land.)

namespace otlak {

class Engine;

class Gui {
 public:
  explicit Gui(Engine& engine) : engine_(&engine) {}
  void beginPass() {}
  void endPass() {}

 private:
  [[maybe_unused]] Engine* engine_;
};

}  // namespace otlak
