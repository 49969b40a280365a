/*
 * Stores the blend shape weight as given and derives scale, offset and colour from it on request.
 * All three go through morphAmount(), so they stay in step.
 */
#include "engine/graphics/MeshRenderer.h"

#include <array>
#include <cmath>
#include <string>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace otlak {

// The order must match MeshKind, whose values are positions in this list.
std::span<const char* const> otlakEnumNames(MeshKind) {
  static constexpr std::array<const char*, 6> names{"box",  "sphere",  "cylinder",
                                                    "cone", "capsule", "plane"};
  return names;
}

void MeshRenderer::setBlendShapeWeight(int index, float weight) {
  if (index < 0 || index >= kBlendShapeCount) {
    log().error("MeshRenderer.setBlendShapeWeight on " + gameObject().path() +
                ": blend shape index " + std::to_string(index) + " is out of range (the mesh has " +
                std::to_string(kBlendShapeCount) + " shape)");
    return;
  }
  // clamp01() lets a NaN through, so one stored here would spread to scale, offset and colour.
  if (!std::isfinite(weight)) {
    log().error("MeshRenderer.setBlendShapeWeight on " + gameObject().path() +
                ": weight is not a finite number");
    return;
  }
  weights_[static_cast<std::size_t>(index)] = weight;
}

float MeshRenderer::blendShapeWeight(int index) const {
  if (index < 0 || index >= kBlendShapeCount) return 0.0f;
  return weights_[static_cast<std::size_t>(index)];
}

// Weight 50 gives 0.5, and a morphScale y of 0.1 then draws at 0.55; weight 150 draws like 100.
float MeshRenderer::morphAmount() const { return clamp01(weights_[0] / 100.0f); }

Vec3 MeshRenderer::meshScale() const { return glm::mix(Vec3(1.0f), morphScale, morphAmount()); }

Vec3 MeshRenderer::meshOffset() const { return morphOffset * morphAmount(); }

Vec4 MeshRenderer::currentColor() const {
  // Without this exit the default morphColor would fade the mesh to transparent black.
  if (morphColor.w <= 0.0f) return color;
  return glm::mix(color, morphColor, morphAmount());
}

}  // namespace otlak
