// Mesh renderer blend shapes and particle bursts: the data the renderer draws.

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleEffect.h"
#include "engine/level/LevelError.h"
#include "support/TestSupport.h"

namespace {

using otlak::MeshKind;
using otlak::MeshRenderer;
using otlak::ParticleEffect;
using otlak::Vec3;
using otlak::Vec4;

class MeshTest : public ::testing::Test {
 protected:
  otlak::test::EngineFixture fx;
  void SetUp() override {
    // The trough has a morph target for scale, offset and colour; the pond has none and shows what
    // the defaults do.
    fx.load(R"({"objects": [
      {"name": "trough", "components": [{"type": "MeshRenderer", "mesh": "cylinder", "color": [0.5, 0.3, 0.1],
        "morphScale": [1, 3, 1], "morphOffset": [0, 1, 0], "morphColor": [0, 1, 0, 1]}]},
      {"name": "pond", "components": [{"type": "MeshRenderer", "mesh": "plane"}]}]})");
  }
  MeshRenderer& trough() { return fx.component<MeshRenderer>("/trough"); }
};

TEST_F(MeshTest, WeightMorphsScaleOffsetAndColourTowardTheTarget) {
  EXPECT_EQ(trough().mesh, MeshKind::Cylinder);
  EXPECT_EQ(trough().color, Vec4(0.5f, 0.3f, 0.1f, 1.0f));  // alpha defaults to 1
  EXPECT_EQ(trough().meshScale(), Vec3(1));
  // Weights are percentages. At 50 the height goes halfway from 1 to 3, the offset halfway to 1,
  // and the colour halfway from (0.5, 0.3, 0.1) to (0, 1, 0), which is (0.25, 0.65, 0.05).
  trough().setBlendShapeWeight(0, 50);
  EXPECT_EQ(trough().blendShapeWeight(0), 50.0f);
  EXPECT_EQ(trough().meshScale(), Vec3(1, 2, 1));
  EXPECT_EQ(trough().meshOffset(), Vec3(0, 0.5f, 0));
  EXPECT_EQ(trough().currentColor(), Vec4(0.25f, 0.65f, 0.05f, 1.0f));
  // Kept as given, drawn clamped.
  trough().setBlendShapeWeight(0, 130);
  EXPECT_EQ(trough().blendShapeWeight(0), 130.0f);
  // Without the clamp a weight of 130 would stretch the height to 1 + 2 * 1.3 = 3.6.
  EXPECT_EQ(trough().meshScale(), Vec3(1, 3, 1));
  // No morph colour: the base colour stays.
  MeshRenderer& pond = fx.component<MeshRenderer>("/pond");
  pond.setBlendShapeWeight(0, 100);
  EXPECT_EQ(pond.currentColor(), Vec4(1));
}

TEST_F(MeshTest, BadIndexOrWeightIsLoggedAndIgnored) {
  // A value other than 0, so that a rejected call which reset or overwrote the weight would be
  // noticed.
  trough().setBlendShapeWeight(0, 40);
  trough().setBlendShapeWeight(1, 90);
  trough().setBlendShapeWeight(-1, 90);
  trough().setBlendShapeWeight(0, std::nanf(""));
  EXPECT_EQ(trough().blendShapeWeight(0), 40.0f);
  // Reading an index that does not exist gives 0, and the 90 sent to it was not kept anywhere.
  EXPECT_EQ(trough().blendShapeWeight(1), 0.0f);
  EXPECT_TRUE(fx.engine().log().contains("blend shape index 1 is out of range"));
  EXPECT_TRUE(fx.engine().log().contains("weight is not a finite number"));
}

TEST_F(MeshTest, DumpShowsWeightsAndUnknownMeshIsALevelError) {
  trough().setBlendShapeWeight(0, 25);
  // Without this flag the test would pass silently if the dump held no trough.
  bool seen = false;
  const nlohmann::json dump = fx.engine().dump();
  for (const auto& o : dump["objects"])
    if (o["path"] == "/trough") {
      EXPECT_EQ(o["components"]["MeshRenderer"]["blendShapeWeights"],
                nlohmann::json::array({25.0}));
      EXPECT_EQ(o["components"]["MeshRenderer"]["mesh"], "cylinder");
      seen = true;
    }
  EXPECT_TRUE(seen);
  try {
    fx.load(
        R"({"objects": [{"name": "x", "components": [{"type": "MeshRenderer", "mesh": "teapot"}]}]})");
    FAIL() << "loaded";
  } catch (const otlak::LevelError& e) {
    EXPECT_NE(
        std::string(e.what()).find("expected one of box, sphere, cylinder, cone, capsule, plane"),
        std::string::npos)
        << e.what();
  }
}

class ParticleTest : public ::testing::Test {
 protected:
  otlak::test::EngineFixture fx;
  void SetUp() override {
    fx.load(R"({"objects": [{"name": "rod", "position": [2, 3, 4], "components": [
      {"type": "ParticleEffect", "count": 12, "lifetime": 0.5, "speed": 5, "spread": 30}]}]})");
  }
  ParticleEffect& fx1() { return fx.component<ParticleEffect>("/rod"); }
};

TEST_F(ParticleTest, BurstStartsAtTheObjectRisesAndDiesWithinItsLifetime) {
  EXPECT_FALSE(fx1().isPlaying());
  // The burst is there as soon as play returns, before any frame has moved it, so all the
  // particles still sit at the object's position.
  fx1().play();
  ASSERT_EQ(fx1().particles().size(), 12u);
  for (const auto& p : fx1().particles()) {
    EXPECT_EQ(p.position, Vec3(2, 3, 4));
    // The slowest particle has 80 % of speed 5, and cos 30 degrees is about 0.866, so the upward
    // part stays above 0.8 * 5 * 0.86 = 3.44.
    EXPECT_GT(p.velocity.y, 0.8f * 5 * 0.86f);  // inside the 30 degree cone around up
    EXPECT_LE(p.lifetime, 0.5f * 1.2f + 1e-6f);
  }
  fx.frames(6);
  for (const auto& p : fx1().particles()) {
    EXPECT_GT(p.position.y, 3.0f);
    EXPECT_LT(fx1().particleColor(p).w, 1.0f);  // fading
  }
  // Lifetimes vary up to 20 % over the 0.5 s given, 0.6 s at most, so another 0.7 s outlasts them
  // all.
  fx.seconds(0.7f);
  EXPECT_FALSE(fx1().isPlaying());
  EXPECT_EQ(fx1().playCount(), 1);
}

TEST_F(ParticleTest, DoesNotTouchTheGameRandomAndNeedsAnActiveObject) {
  // An engine that plays no effects, as the yardstick: both generators start alike, so their first
  // draws agree only if the bursts took nothing from the game's.
  otlak::test::EngineFixture other;
  fx1().play();
  fx1().play();
  EXPECT_EQ(fx1().particles().size(), 24u);  // bursts add up
  EXPECT_EQ(fx.engine().random().range(0, 1000000), other.engine().random().range(0, 1000000));
  // Clears the 24 live particles first, so that isPlaying at the end answers for the play call on
  // the inactive object alone.
  fx1().stop();
  fx.find("/rod").setActive(false);
  fx1().play();
  EXPECT_FALSE(fx1().isPlaying());
}

}  // namespace
