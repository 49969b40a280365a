// Meshes that cover no pixel centre are left out of a frame (SceneRenderer::cull): on the real
// rasteriser, a field of tiny meshes of every kind, turned every way, some of them see-through,
// draws the same pixels with them left out as with all of them sent, at sizes where many are left
// out. Needs GL (skips without it).

#include <gtest/gtest.h>

#if OTLAK_HAS_RENDER

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "engine/Engine.h"
#include "platform/OffscreenGlContext.h"
#include "render/FrameRenderer.h"
#include "render/Framebuffer.h"

namespace otlak {
namespace {

// A farm-like view (the collector's default camera: above and behind, looking down at 45
// degrees) over a ground box, and `count` meshes from a few hundredths of a pixel to a few pixels
// across on a small target.
render::RenderScene tinyField(int count, unsigned seed) {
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
    const float size = 0.01f * std::pow(60.0f, unit(rng));  // 0.01 to 0.6 units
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

TEST(SubPixelMeshes, LeavingOutThoseBetweenPixelCentresChangesNoPixel) {
  std::string error, warning;
  auto context = platform::OffscreenGlContext::create(error);
  if (!context) GTEST_SKIP() << error;
  auto renderer = render::FrameRenderer::create(Engine::findAssetsDir(), error, warning);
  ASSERT_TRUE(renderer) << error;
  struct Size {
    int w, h;
  };
  for (const Size size : {Size{54, 96}, Size{37, 61}, Size{108, 192}}) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
      const render::RenderScene scene = tinyField(600, seed);
      render::Image all, fewer;
      renderer->leaveOutSubPixel(false);
      ASSERT_TRUE(renderer->drawImage(scene, size.w, size.h, all, error)) << error;
      const int culledWithAll = renderer->stats().scene.culled;
      renderer->leaveOutSubPixel(true);
      ASSERT_TRUE(renderer->drawImage(scene, size.w, size.h, fewer, error)) << error;
      const int leftOut = renderer->stats().scene.culled - culledWithAll;
      long long differing = 0;
      for (std::size_t i = 0; i < all.rgba.size(); i += 4)
        differing += all.rgba[i] != fewer.rgba[i] || all.rgba[i + 1] != fewer.rgba[i + 1] ||
                     all.rgba[i + 2] != fewer.rgba[i + 2];
      EXPECT_EQ(differing, 0) << size.w << " x " << size.h << ", seed " << seed << ": " << leftOut
                              << " meshes left out";
      // Not vacuous: a good share of the field was left out, and much of it still shows.
      EXPECT_GE(leftOut, 50) << size.w << " x " << size.h << ", seed " << seed;
      EXPECT_GE(renderer->stats().scene.instances, 40) << size.w << " x " << size.h;
    }
  }
}

}  // namespace
}  // namespace otlak

#endif  // OTLAK_HAS_RENDER
