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
  // Makes the objects that stand between `eye` and `target` see-through, except `keep` (the
  // farmer) and the parts low enough to be ground, fences, pens or trunks. The fade takes
  // kFadeSeconds each way, advanced by `dt` seconds since the last call; a negative `dt` (no
  // earlier frame) shows the present state at once.
  void fadeOccluders(RenderScene& scene, std::uint64_t keep, Vec3 eye, Vec3 target, float dt);
  float fadeOf(std::uint64_t owner) const;  // 0 solid .. 1 fully see-through

  static constexpr float kFadedAlpha = 0.35f;
  static constexpr float kFadeSeconds = 0.25f;

 private:
  struct Footprint {
    Vec3 lo, hi;
    float alpha;
  };
  std::unordered_map<std::uint64_t, std::uint64_t> owners_;  // part's object -> owner
  std::unordered_map<std::uint64_t, Footprint> footprints_;  // reused every frame
  std::vector<std::uint64_t> order_;                         // owners in first-seen order
  std::unordered_map<std::uint64_t, float> fades_;           // owner -> fade, only while above 0
  std::vector<std::uint64_t> hiding_;                        // reused every frame
};

}  // namespace otlak::render
