// Where a frame drawn in parts is redrawn under an opaque HUD fill both frames share
// (changedPixels with a cover): what changes wholly under it is not redrawn, what reaches past it
// or lies over it is. No GL: the HUD items' pixels are given as HudRenderer would give them.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <functional>
#include <vector>

#include "render/ChangedPixels.h"

namespace otlak::changed_pixels_test {
namespace {

using render::HudCover;
using render::PixelRect;

constexpr int kW = 100, kH = 200;

// A camera looking down -z at a mesh in the middle of a 100 x 200 target, under a HUD of a
// panel (item 0, beneath the cover), the cover (item 1) and a label over it (item 2).
struct Frame {
  render::RenderScene scene;
  std::vector<PixelRect> hud{{10, 10, 20, 20}, {0, 0, kW, kH}, {40, 90, 60, 110}};
  Frame() {
    scene.camera.projection = glm::perspectiveRH_NO(glm::radians(60.0f), 0.5f, 0.5f, 100.0f);
    render::MeshInstance m;
    m.model = glm::translate(Mat4(1.0f), Vec3(0.0f, 0.0f, -10.0f));
    scene.meshes.push_back(m);
    scene.hud.resize(3);
    scene.hud[2].kind = render::HudItem::Kind::Text;
  }
};

TEST(ChangedPixels, WhatChangesUnderAnOpaqueHudFillIsNotRedrawn) {
  struct Case {
    const char* what;
    PixelRect cover;  // the cover's pixels (item 1)
    std::function<void(Frame&)> change;
    bool redrawn;
  };
  const PixelRect all{0, 0, kW, kH}, band{0, 50, kW, 150};
  auto moveMesh = [](Frame& f) { f.scene.meshes[0].model[3].x += 0.3f; };
  const Case cases[] = {
      {"a mesh moving under a cover of everything", all, moveMesh, false},
      {"a mesh moving under a band over it", band, moveMesh, false},
      {"a mesh moving past the band's edge", {0, 100, kW, 150}, moveMesh, true},
      {"the camera turning under a cover of everything", all,
       [](Frame& f) { f.scene.camera.view = glm::rotate(Mat4(1.0f), 0.1f, Vec3(0, 1, 0)); }, false},
      {"the camera turning under a band", band,
       [](Frame& f) { f.scene.camera.view = glm::rotate(Mat4(1.0f), 0.1f, Vec3(0, 1, 0)); }, true},
      {"a HUD item beneath the cover", all, [](Frame& f) { f.scene.hud[0].color.x = 0.5f; }, false},
      {"a HUD item beneath, reaching past the band",
       {0, 15, kW, 150},
       [](Frame& f) { f.scene.hud[0].color.x = 0.5f; },
       true},
      {"the label over the cover", all, [](Frame& f) { f.scene.hud[2].text = "8"; }, true},
  };
  for (const Case& c : cases) {
    const Frame shown;
    Frame next;
    c.change(next);
    const HudCover cover{c.cover, 1};
    const auto parts = changedPixels(shown.scene, shown.hud, next.scene, next.hud, kW, kH, cover);
    EXPECT_EQ(!parts.empty(), c.redrawn) << c.what;
    // Without the cover everything of these changes is redrawn.
    EXPECT_FALSE(changedPixels(shown.scene, shown.hud, next.scene, next.hud, kW, kH).empty())
        << c.what;
  }
}

}  // namespace
}  // namespace otlak::changed_pixels_test
