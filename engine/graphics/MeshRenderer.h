#pragma once
// MeshRenderer: what the renderer draws for an object — a procedural mesh kind in a colour, at the
// object's transform — plus one blend shape (index 0) that morphs it.
//
// Level fields: "mesh" ("box" | "sphere" | "cylinder" | "cone" | "capsule" | "plane"; unit size,
// centred on the object, a plane lies in x-z), "color" (RGBA 0..1), and the blend shape's target:
// "morphScale" (mesh scale at weight 100, default [1, 1, 1]), "morphOffset" (local offset of the
// mesh at weight 100, default [0, 0, 0]) and "morphColor" (colour at weight 100; alpha 0, the
// default, keeps "color"). The renderer draws meshScale()/meshOffset()/currentColor(), which blend
// linearly from the base at weight 0 to the target at weight 100 — an empty trough (morphScale
// [1, 0.1, 1]) filling up, a bag swelling, a pond drying.

#include <span>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace otlak {

enum class MeshKind { Box, Sphere, Cylinder, Cone, Capsule, Plane };
std::span<const char* const> otlakEnumNames(MeshKind);  // "box", "sphere", ... for level data

class MeshRenderer : public Component {
 public:
  static constexpr int kBlendShapeCount = 1;  // the one morph target above

  MeshKind mesh = MeshKind::Box;
  Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  Vec3 morphScale{1.0f, 1.0f, 1.0f};
  Vec3 morphOffset{0.0f};
  Vec4 morphColor{0.0f};  // alpha 0: no colour morph

  // ---- blend shapes ----
  // Weight of a shape, nominally 0..100 (kept as given; drawing clamps). A bad index or a
  // non-finite weight is logged and ignored.
  void setBlendShapeWeight(int index, float weight);
  float blendShapeWeight(int index) const;  // 0 for a bad index
  const std::vector<float>& blendShapeWeights() const { return weights_; }

  // ---- for the renderer ----
  float morphAmount() const;  // weight 0 / 100, clamped to 0..1
  Vec3 meshScale() const;     // local scale of the mesh inside the object
  Vec3 meshOffset() const;    // local offset of the mesh inside the object
  Vec4 currentColor() const;

 private:
  std::vector<float> weights_ = std::vector<float>(kBlendShapeCount, 0.0f);
};

}  // namespace otlak
