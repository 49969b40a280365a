/*
 * Tells whether two frames hold the same drawing data, comparing values exactly, without
 * tolerance. sameFrame checks the frame-wide values first, then hands each list to sameList, which
 * calls the matching same overload per element. A field added to one of these structs must be
 * added here too, or a change in it alone passes as an unchanged frame.
 */
#include "render/RenderScene.h"

namespace otlak::render {

bool same(const MeshInstance& a, const MeshInstance& b) {
  return a.model == b.model && a.color == b.color && a.kind == b.kind &&
         a.castsShadow == b.castsShadow && a.owner == b.owner;
}

bool same(const ShadowBlob& a, const ShadowBlob& b) {
  return a.center == b.center && a.radius == b.radius && a.strength == b.strength;
}

// Compares fields the item's kind may not use, so a difference there also counts as a change.
bool same(const HudItem& a, const HudItem& b) {
  return a.kind == b.kind && a.rect.x == b.rect.x && a.rect.y == b.rect.y && a.rect.w == b.rect.w &&
         a.rect.h == b.rect.h && a.color == b.color && a.text == b.text &&
         a.fontSize == b.fontSize && a.align == b.align && a.valign == b.valign &&
         a.wrap == b.wrap && a.shape == b.shape && a.dimmed == b.dimmed &&
         a.fraction == b.fraction && a.trackColor == b.trackColor && a.knob == b.knob &&
         a.outline == b.outline;
}

namespace {

template <typename T>
bool sameList(const std::vector<T>& a, const std::vector<T>& b) {
  // Equal sizes keep b[i] in range below. Order counts: the same items rearranged are a different
  // list.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!same(a[i], b[i])) return false;
  return true;
}

}  // namespace

bool sameFrame(const RenderScene& a, const RenderScene& b) {
  return a.camera.view == b.camera.view && a.camera.projection == b.camera.projection &&
         a.camera.position == b.camera.position && a.clearColor == b.clearColor &&
         a.lightDirection == b.lightDirection && a.lightColor == b.lightColor &&
         a.skyAmbient == b.skyAmbient && a.groundAmbient == b.groundAmbient &&
         a.groundHeight == b.groundHeight && a.screenWidth == b.screenWidth &&
         a.screenHeight == b.screenHeight && sameList(a.meshes, b.meshes) &&
         sameList(a.shadows, b.shadows) && sameList(a.hud, b.hud);
}

}  // namespace otlak::render
