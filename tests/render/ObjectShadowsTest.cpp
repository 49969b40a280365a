// What a frame gathers for shadows and fading, with no GL context: one soft ellipse per object
// standing on the ground, shaped like its footprint, none for the flat ground or a long fence, and
// the crown over the farmer's head see-through while the rest of the tree stays solid.

#include <gtest/gtest.h>

#include <algorithm>

#include "render/RenderScene.h"
#include "render/SceneCollector.h"
#include "support/TestSupport.h"

namespace otlak {
namespace {

// A farmer of two parts, a decorative tree (trunk and crown) over him, another tree far off, the
// ground and a fence. The camera hangs above and behind the farmer.
const char* kFarm = R"({"objects": [
  {"name": "cam", "tag": "MainCamera", "position": [0, 60, -40], "rotation": [55, 0, 0], "components": [{"type": "Camera"}]},
  {"name": "ground", "position": [0, -0.5, 0], "scale": [200, 1, 200], "components": [{"type": "MeshRenderer", "mesh": "box"}]},
  {"name": "fence", "position": [0, 0, 40], "components": [{"type": "BoxCollider", "size": [80, 5, 1]}], "children": [
    {"name": "rail", "position": [0, 2, 0], "scale": [80, 1, 0.5], "components": [{"type": "MeshRenderer", "mesh": "box"}]}]},
  {"name": "farmer", "tag": "Player", "position": [0, 5, 0], "components": [{"type": "BoxCollider", "size": [4, 10, 3]}], "children": [
    {"name": "body", "scale": [4, 10, 3], "components": [{"type": "MeshRenderer", "mesh": "box"}]},
    {"name": "arm", "position": [3, 0, 0], "scale": [1, 4, 1], "components": [{"type": "MeshRenderer", "mesh": "box"}]}]},
  {"name": "tree", "position": [0, 0, 0], "children": [
    {"name": "trunk", "position": [0, 4, 0], "scale": [1, 8, 1], "components": [{"type": "MeshRenderer", "mesh": "cylinder"}]},
    {"name": "crown", "position": [0, 12, 0], "scale": [10, 8, 10], "components": [{"type": "MeshRenderer", "mesh": "sphere"}]}]},
  {"name": "farTree", "position": [60, 0, 0], "children": [
    {"name": "trunk", "position": [0, 4, 0], "scale": [1, 8, 1], "components": [{"type": "MeshRenderer", "mesh": "cylinder"}]},
    {"name": "crown", "position": [0, 12, 0], "scale": [10, 8, 10], "components": [{"type": "MeshRenderer", "mesh": "sphere"}]}]}
]})";

struct Gathered {
  test::EngineFixture fx;
  render::RenderScene scene;
  Gathered() {
    fx.engine().input().setScreen(Screen{540, 960});
    fx.load(kFarm);
    fx.frames(1);
    render::SceneCollector collector;
    collector.collect(fx.engine(), 540, 960, scene);
  }
};

TEST(ObjectShadows, OneEllipsePerStandingObjectShapedLikeItsFootprint) {
  Gathered g;
  ASSERT_EQ(g.scene.shadows.size(), 3u)
      << "the farmer and the two trees; not the ground nor the fence";
  std::vector<render::ShadowBlob> blobs = g.scene.shadows;
  std::sort(blobs.begin(), blobs.end(), [](const auto& a, const auto& b) {
    return a.center.x + a.radius.x < b.center.x + b.radius.x;
  });
  // The farmer: body x -2..2 and arm 2.5..3.5, z -1.5..1.5; a little larger than the footprint.
  const render::ShadowBlob& farmer = blobs[0];
  EXPECT_NEAR(farmer.center.x, 0.75f, 0.01f);
  EXPECT_NEAR(farmer.radius.x / farmer.radius.y, 2.75f / 1.5f, 0.01f)
      << "wider than deep, like him";
  EXPECT_GT(farmer.radius.x, 2.75f);
  EXPECT_LT(farmer.radius.x, 3.5f);
  // A tree's shadow is its crown's, round.
  EXPECT_NEAR(blobs[1].radius.x, blobs[1].radius.y, 0.01f);
  EXPECT_GT(blobs[1].radius.x, 5.0f);
  EXPECT_NEAR(blobs[2].center.x, 60.0f, 0.01f);
}

TEST(ObjectShadows, TheCrownOverTheFarmerFadesAndNothingElse) {
  Gathered g;
  int faded = 0, solid = 0;
  for (const render::MeshInstance& m : g.scene.meshes) {
    const bool crownOverHim = m.model[3].y > 10.0f && m.model[3].x < 30.0f;
    if (crownOverHim) {
      EXPECT_FLOAT_EQ(m.color.w, render::ObjectShadows::kFadedAlpha);
      ++faded;
    } else {
      EXPECT_FLOAT_EQ(m.color.w, 1.0f) << "at " << m.model[3].x << ", " << m.model[3].y;
      ++solid;
    }
  }
  EXPECT_EQ(faded, 1);
  EXPECT_EQ(solid, 7);
}

}  // namespace
}  // namespace otlak
