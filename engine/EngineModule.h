#pragma once
// What goes into an engine besides the engine's own parts: a module (the game, say) names its
// components and sets up each engine it joins. The program lists its modules in EngineDef; the
// engine's own components come first, from registerEngineTypes.

namespace otlak {

class Engine;
class Registry;

struct EngineModule {
  const char* name = "";
  void (*registerTypes)(Registry& registry) = nullptr;  // its components, their fields and methods
  void (*install)(Engine& engine) = nullptr;            // once the engine is built, in module order
  void (*uninstall)(Engine& engine) = nullptr;  // after the scene is cleared, in reverse order
};

// The engine's components (colliders, bodies, animators, meshes, cameras, widgets).
void registerEngineTypes(Registry& registry);

}  // namespace otlak
