// When a window may keep the picture it shows: two frames are the same only when every mesh,
// shadow, HUD item and the camera are; any one change, however small, makes them differ.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "render/RenderScene.h"

namespace otlak::render {
namespace {

// Builds its contents anew on each call, so two calls give equal but separate scenes. The changes
// below index into it, so they need at least three meshes, one shadow and two HUD items, with the
// text first.
RenderScene aFrame() {
  RenderScene s;
  for (int i = 0; i < 3; ++i) {
    MeshInstance m;
    m.model[3] = Vec4(static_cast<float>(i), 0, 0, 1);
    m.owner = static_cast<std::uint64_t>(i) + 1;
    s.meshes.push_back(m);
  }
  s.shadows.push_back(ShadowBlob{});
  HudItem text;
  text.kind = HudItem::Kind::Text;
  text.text = "0 / 60";
  s.hud.push_back(text);
  s.hud.push_back(HudItem{});
  return s;
}

// One edit to a fresh frame; `what` names it when an expectation fails.
struct Change {
  const char* what;
  std::function<void(RenderScene&)> apply;
};

TEST(SameFrame, AFrameIsTheSameAsItsCopyAndDiffersAfterAnyChange) {
  const RenderScene base = aFrame();
  EXPECT_TRUE(sameFrame(base, aFrame()));
  // Mesh 1 sits at x = 1, where floats lie about 1e-7 apart, so adding 1e-4 really alters the
  // stored value.
  const Change changes[] = {
      {"a mesh moved a hair", [](RenderScene& s) { s.meshes[1].model[3].x += 1e-4f; }},
      {"a mesh faded", [](RenderScene& s) { s.meshes[2].color.w = 0.35f; }},
      {"a mesh of another kind", [](RenderScene& s) { s.meshes[0].kind = MeshKind::Sphere; }},
      {"one mesh more", [](RenderScene& s) { s.meshes.push_back(MeshInstance{}); }},
      {"a shadow grew", [](RenderScene& s) { s.shadows[0].radius.x = 2.0f; }},
      {"a HUD text changed", [](RenderScene& s) { s.hud[0].text = "1 / 60"; }},
      {"a HUD item dimmed", [](RenderScene& s) { s.hud[1].dimmed = true; }},
      {"the steering knob moved", [](RenderScene& s) { s.hud[1].knob.x = 3.0f; }},
      {"a slider filled", [](RenderScene& s) { s.hud[1].fraction = 0.5f; }},
      {"the camera moved", [](RenderScene& s) { s.camera.view[3].z -= 0.01f; }},
      {"the sky changed", [](RenderScene& s) { s.clearColor.x = 0.1f; }},
      {"the screen turned", [](RenderScene& s) { std::swap(s.screenWidth, s.screenHeight); }},
  };
  for (const Change& c : changes) {
    // Rebuilt for every case: if edits piled up, the first would make all later frames differ and
    // hide a field the comparison skips.
    RenderScene changed = aFrame();
    c.apply(changed);
    EXPECT_FALSE(sameFrame(base, changed)) << c.what;
    // Both orders matter when counts differ: with 3 meshes against 4, a loop over the first
    // argument's meshes alone would miss the extra one.
    EXPECT_FALSE(sameFrame(changed, base)) << c.what;
  }
}

}  // namespace
}  // namespace otlak::render
