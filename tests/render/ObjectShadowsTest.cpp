// What a frame gathers for shadows and fading, with no GL context: one soft ellipse per object
// standing on the ground, shaped like its footprint, none for the flat ground or a long fence, and
// the crown over the farmer's head see-through while the rest of the tree stays solid, fading out
// and back in over a quarter of a second rather than at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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

// The crown over the origin (the first tree): its alpha in a gathered frame.
float crownAlpha(const render::RenderScene& scene) {
  for (const render::MeshInstance& m : scene.meshes)
    if (m.model[3].y > 10.0f && m.model[3].x < 30.0f) return m.color.w;
  ADD_FAILURE() << "no crown gathered";
  return -1.0f;
}

// The farmer walks under the crown at frame 0 and out again at `leaveAt`; the crown's alpha in
// every frame the collector gathers (every `every` frames, as a capture does), game time first.
std::vector<std::pair<float, float>> walkUnderTheCrown(int frames, int leaveAt, int every) {
  test::EngineFixture fx;
  fx.engine().input().setScreen(Screen{540, 960});
  fx.load(kFarm);
  GameObject& farmer = fx.find("/farmer");
  farmer.transform().setPosition(Vec3(-40.0f, 5.0f, 0.0f));
  fx.frames(1);
  render::SceneCollector collector;
  render::RenderScene scene;
  collector.collect(fx.engine(), 540, 960, scene);
  EXPECT_FLOAT_EQ(crownAlpha(scene), 1.0f) << "he is not under it yet";
  std::vector<std::pair<float, float>> alphas;
  for (int f = 0; f < frames; ++f) {
    farmer.transform().setPosition(Vec3(f < leaveAt ? 0.0f : -40.0f, 5.0f, 0.0f));
    fx.frames(1);
    if ((f + 1) % every) continue;
    collector.collect(fx.engine(), 540, 960, scene);
    alphas.emplace_back(static_cast<float>(f + 1) / 60.0f, crownAlpha(scene));
  }
  return alphas;
}

TEST(ObjectShadows, TheCrownFadesOutOverAQuarterSecondAndComesBackAsGradually) {
  constexpr float kFaded = render::ObjectShadows::kFadedAlpha;
  const int leaveAt = 40;  // frames under the crown: long enough to fade all the way
  const auto alphas = walkUnderTheCrown(80, leaveAt, 1);
  float previous = 1.0f;
  int between = 0;
  for (const auto& [t, a] : alphas) {
    SCOPED_TRACE(t);
    const bool under = t <= leaveAt / 60.0f + 1e-4f;
    const float since = under ? t : t - leaveAt / 60.0f;
    if (under) {
      EXPECT_LE(a, previous + 1e-6f) << "fading out never turns back";
    } else {
      EXPECT_GE(a, previous - 1e-6f) << "coming back never turns back";
    }
    // Partway for the first ~0.2 s, all the way by 0.25 s (one frame's slack).
    if (since < 0.2f) {
      EXPECT_TRUE(a > kFaded + 0.01f && a < 1.0f - 0.01f) << a;
    }
    if (since > 0.25f + 1.0f / 60.0f) {
      EXPECT_FLOAT_EQ(a, under ? kFaded : 1.0f);
    }
    if (a > kFaded + 0.01f && a < 0.99f) ++between;
    previous = a;
  }
  EXPECT_GE(between, 2 * 12) << "at least a dozen partway frames each way";
}

TEST(ObjectShadows, AFrameGatheredNowAndThenFadesOnTheSameClock) {
  // Gathering every sixth frame (a capture every 0.1 s) reaches the same alphas at the same times.
  const auto every = walkUnderTheCrown(60, 30, 1);
  const auto sparse = walkUnderTheCrown(60, 30, 6);
  ASSERT_EQ(sparse.size(), 10u);
  for (const auto& [t, a] : sparse) {
    const auto same = std::find_if(every.begin(), every.end(), [t = t](const auto& e) {
      return std::fabs(e.first - t) < 1e-4f;
    });
    ASSERT_NE(same, every.end());
    EXPECT_NEAR(a, same->second, 1e-4f) << "at " << t << " s";
  }
}

}  // namespace
}  // namespace otlak
