#pragma once
// One soft shadow per object that stands on the ground, shaped like its footprint, and the fading
// of whatever hangs between the camera and the farmer (a tree's crown he walks under).
//
// An object here is the nearest object at or above a mesh part that has a body, a collider or an
// animator (the farmer, a cow's rig, a tree's stage, a tuft); parts with none of them belong to
// their parent (the parts of a decorative tree). All parts of one object cast one ellipse round
// their joint footprint, so a farmer of twenty boxes gets one shadow, not twenty rings of blobs.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "render/RenderScene.h"

namespace otlak {
class GameObject;
}

namespace otlak::render {

class ObjectShadows {
 public:
  // The object whose shadow `part` shares, as an id (never 0). Cached: an object's components do
  // not change while it lives, and a destroyed object's handle is never handed out again.
  std::uint64_t ownerOf(const GameObject& part);
  // Refills scene.shadows from the meshes' owners (MeshInstance::owner).
  void build(RenderScene& scene);
  // Makes the parts that stand between `eye` and `target` see-through, except those of `keep`
  // (the farmer's own) and anything low enough to be ground, fences or pens.
  static void fadeOccluders(RenderScene& scene, std::uint64_t keep, Vec3 eye, Vec3 target);

  static constexpr float kFadedAlpha = 0.35f;

 private:
  struct Footprint {
    Vec3 lo, hi;
    float alpha;
  };
  std::unordered_map<std::uint64_t, std::uint64_t> owners_;  // part's object -> owner
  std::unordered_map<std::uint64_t, Footprint> footprints_;  // reused every frame
  std::vector<std::uint64_t> order_;                         // owners in first-seen order
};

}  // namespace otlak::render
