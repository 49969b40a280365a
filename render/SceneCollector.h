#pragma once
// Gathers what a frame draws from the engine: every active MeshRenderer (with its blend-shape
// weight) and one shadow per object standing on the ground, the parts hiding the farmer fading, the
// live particles of every ParticleEffect, the main camera, the widgets of every
// Canvas, the immediate-mode GUI labels of the last GUI pass, and the steering ring while the
// finger is down off the buttons. Keeps the ring's press point and the fades between frames, so it
// must observe every frame's input (collect() does; a collector that draws only now and then calls
// observe() after each frame).

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "render/ObjectShadows.h"
#include "render/RenderScene.h"

namespace otlak {
class Engine;
}

namespace otlak::render {

class SceneCollector {
 public:
  // Refills `out` for a target of width x height pixels (the camera's aspect); the HUD is laid out
  // for the engine's screen.
  void collect(Engine& engine, int width, int height, RenderScene& out);
  // Follows the pointer for the ring; once per engine frame (further calls in the frame are
  // no-ops).
  void observe(Engine& engine);

  bool showRing = true;  // the floating stick under the finger

 private:
  void collectCamera(Engine& engine, float aspect, RenderScene& out);
  void collectMeshes(Engine& engine, RenderScene& out);
  void collectHud(Engine& engine, RenderScene& out);
  void collectRing(Engine& engine, RenderScene& out);

  ObjectShadows shadows_;
  // Each mesh part's last model matrix, kept while its transforms and blend shape stay as they
  // were (most of a farm does not move), and its shadow's owner; by the part's object.
  struct Placed {
    std::uint32_t generation = 0;  // of the object whose part this is; 0: none yet
    unsigned long long stamp;
    Vec3 offset, scale;
    Mat4 model;
    std::uint64_t owner;
  };
  std::vector<Placed> placed_;  // by the object's handle index: a lookup per part every frame
  long long observedFrame_ = -1;
  double lastCollect_ = -1.0;  // the engine's unscaled time at the last collect; < 0: none yet
  bool steering_ = false;
  Vec2 pressAt_{0.0f};  // pointer pixels, origin bottom-left
};

}  // namespace otlak::render
