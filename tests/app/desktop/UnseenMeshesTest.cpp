// What cannot show is left out of a frame (SceneRenderer::cull): meshes that cover no pixel centre,
// and meshes and shadows wholly under an opaque HUD fill. On the real rasteriser, fields of meshes
// of every kind, turned every way, some see-through, draw the same pixels with them left out as
// with all of them sent, where many are left out. Needs GL (skips without it).

#include <gtest/gtest.h>

#if OTLAK_HAS_RENDER

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "platform/OffscreenGlContext.h"
#include "render/FrameRenderer.h"
#include "render/Framebuffer.h"

namespace otlak::unseen_meshes_test {
namespace {

// A farm-like view (the collector's default camera: above and behind, looking down at 45
// degrees) over a ground box, and `count` meshes from `smallest` to `largest` units across, each
// seventh mirrored, each fifth see-through.
render::RenderScene field(int count, unsigned seed, float smallest, float largest) {
  render::RenderScene s;
  const Mat4 world = glm::rotate(glm::translate(Mat4(1.0f), Vec3(0.0f, 12.0f, -12.0f)),
                                 glm::radians(45.0f), Vec3(1.0f, 0.0f, 0.0f));
  s.camera.view = glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(world);
  s.camera.projection = glm::perspectiveRH_NO(glm::radians(60.0f), 54.0f / 96.0f, 0.3f, 1000.0f);
  s.camera.position = Vec3(world[3]);
  render::MeshInstance ground;
  ground.model = glm::scale(glm::translate(Mat4(1.0f), Vec3(0.0f, -0.5f, 0.0f)), Vec3(60, 1, 60));
  ground.color = Vec4(0.4f, 0.7f, 0.3f, 1.0f);
  s.meshes.push_back(ground);
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> at(-14.0f, 14.0f), unit(0.0f, 1.0f);
  for (int i = 0; i < count; ++i) {
    render::MeshInstance m;
    m.kind = static_cast<MeshKind>(i % render::kMeshKindCount);
    const float size = smallest * std::pow(largest / smallest, unit(rng));
    const Vec3 scale(size * (0.3f + unit(rng)), size * (0.3f + unit(rng)),
                     size * (0.3f + unit(rng)) * (i % 7 == 0 ? -1.0f : 1.0f));  // some mirrored
    m.model = glm::scale(glm::rotate(glm::translate(Mat4(1.0f), Vec3(at(rng), unit(rng), at(rng))),
                                     unit(rng) * 6.283f, glm::normalize(Vec3(unit(rng), 1, 0.3f))),
                         scale);
    m.color = Vec4(unit(rng), unit(rng), unit(rng), i % 5 == 0 ? 0.5f : 1.0f);
    s.meshes.push_back(m);
  }
  return s;
}

long long differing(const render::Image& a, const render::Image& b) {
  long long n = 0;
  for (std::size_t i = 0; i < a.rgba.size(); i += 4)
    n += a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] || a.rgba[i + 2] != b.rgba[i + 2];
  return n;
}

class UnseenMeshes : public ::testing::Test {
 protected:
  void SetUp() override {
    context = platform::OffscreenGlContext::create(error);
    if (!context) GTEST_SKIP() << error;
    renderer = render::FrameRenderer::create(Engine::findAssetsDir(), error, warning);
    ASSERT_TRUE(renderer) << error;
  }
  // Draws the scene with everything sent, then with the unseen left out: their pixels must not
  // differ. Returns how many meshes were left out.
  int leftOutDrawing(const render::RenderScene& scene, int w, int h, const std::string& what) {
    render::Image all, fewer;
    renderer->leaveOutUnseen(false);
    EXPECT_TRUE(renderer->drawImage(scene, w, h, all, error)) << error;
    const int culledWithAll = renderer->stats().scene.culled;
    renderer->leaveOutUnseen(true);
    EXPECT_TRUE(renderer->drawImage(scene, w, h, fewer, error)) << error;
    const int leftOut = renderer->stats().scene.culled - culledWithAll;
    EXPECT_EQ(differing(all, fewer), 0) << what << ": " << leftOut << " meshes left out";
    return leftOut;
  }
  std::unique_ptr<platform::OffscreenGlContext> context;
  std::unique_ptr<render::FrameRenderer> renderer;
  std::string error, warning;
};

TEST_F(UnseenMeshes, LeavingOutThoseBetweenPixelCentresChangesNoPixel) {
  struct Size {
    int w, h;
  };
  for (const Size size : {Size{54, 96}, Size{37, 61}, Size{108, 192}}) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      // From a few hundredths of a pixel to a few pixels across on these targets.
      const render::RenderScene scene = field(600, seed, 0.01f, 0.6f);
      const std::string what = std::to_string(size.w) + " x " + std::to_string(size.h) + ", seed " +
                               std::to_string(seed);
      // Not vacuous: a good share of the field was left out, and much of it still shows.
      EXPECT_GE(leftOutDrawing(scene, size.w, size.h, what), 50) << what;
      EXPECT_GE(renderer->stats().scene.instances, 40) << what;
    }
  }
}

render::HudItem fill(render::HudRect r, Vec4 color, render::HudShape shape, bool dimmed = false) {
  render::HudItem item;
  item.rect = r;
  item.color = color;
  item.shape = shape;
  item.dimmed = dimmed;
  return item;
}

TEST_F(UnseenMeshes, WhatAnOpaqueHudFillHidesIsLeftOutAndNothingElse) {
  const int w = 180, h = 320;
  render::RenderScene scene = field(400, 7, 0.3f, 2.0f);
  scene.screenWidth = w;
  scene.screenHeight = h;
  const Vec4 opaque(0.1f, 0.1f, 0.2f, 1.0f);
  struct Case {
    const char* what;
    std::vector<render::HudItem> hud;
    bool leavesOut;
  };
  const Case cases[] = {
      {"a plain band at fractional edges, with text over it",
       {fill({0.0f, 100.3f, 180.0f, 90.4f}, opaque, render::HudShape::Plain),
        [] {
          render::HudItem t;
          t.kind = render::HudItem::Kind::Text;
          t.rect = {10.0f, 110.0f, 160.0f, 60.0f};
          t.text = "Turn your phone";
          t.fontSize = 30.0f;
          return t;
        }()},
       true},
      {"a plain panel over the whole target",
       {fill({0, 0, w, h}, opaque, render::HudShape::Plain)},
       true},
      {"the same panel a hair see-through",
       {fill({0, 0, w, h}, Vec4(0.1f, 0.1f, 0.2f, 0.99f), render::HudShape::Plain)},
       false},
      {"the same panel dimmed", {fill({0, 0, w, h}, opaque, render::HudShape::Plain, true)}, false},
      {"a rounded panel (its edges are blended)",
       {fill({0, 0, w, h}, opaque, render::HudShape::Rounded)},
       false},
  };
  for (const Case& c : cases) {
    scene.hud = c.hud;
    const int leftOut = leftOutDrawing(scene, w, h, c.what);
    if (c.leavesOut)
      EXPECT_GE(leftOut, 20) << c.what;
    else
      EXPECT_EQ(leftOut, 0) << c.what;
  }
}

}  // namespace
}  // namespace otlak::unseen_meshes_test

#endif  // OTLAK_HAS_RENDER
