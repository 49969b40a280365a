// The following camera: keeps its authored offset, approaches without overshoot, holds when game
// time stands still, and lags a jump by the critically damped curve.

#include <gtest/gtest.h>

#include <cmath>

#include "game/player/CameraFollow.h"
#include "support/TestSupport.h"

using namespace otlak;
using otlak::test::EngineFixture;

namespace {

// Loads a farmer and a camera already standing at its goal, then runs one frame. The tests move
// the farmer by hand and measure how the camera closes the gap.
class CameraFollowTest : public ::testing::Test {
 protected:
  CameraFollowTest() {
    fx.load(R"({"objects": [
      {"name": "farmer", "position": [2, 0, 3]},
      {"name": "cam", "position": [2, 10, -5],
       "components": [{"type": "CameraFollow", "Target": "/farmer", "camTransform": "/cam"}]}]})");
    fx.frames(1);
  }
  Transform& farmer() { return fx.find("/farmer").transform(); }
  Transform& cam() { return fx.find("/cam").transform(); }
  CameraFollow& follow() { return fx.component<CameraFollow>("/cam"); }
  EngineFixture fx;
};

TEST_F(CameraFollowTest, SettlesAtTheAuthoredOffsetWithoutOvershoot) {
  // Camera position minus farmer position as authored: (2, 10, -5) - (2, 0, 3).
  EXPECT_EQ(follow().Offset, Vec3(0, 10, -8));
  // The farmer runs along +x for a second, then stops.
  for (int i = 0; i < 60; ++i) {
    farmer().setLocalPosition(farmer().localPosition() + Vec3(0.5f, 0, 0));
    fx.frames(1);
  }
  const float goalX = farmer().localPosition().x;
  float lastGap = goalX - cam().localPosition().x;
  EXPECT_GT(lastGap, 1.0f);  // it lags while he runs
  for (int i = 0; i < 600; ++i) {
    fx.frames(1);
    const float gap = goalX - cam().localPosition().x;
    // The goal stands still now, so the gap may only shrink and must not change sign; the 1e-5
    // below allows for float rounding.
    ASSERT_GE(gap, 0.0f) << "overshoot at frame " << i;
    ASSERT_LE(gap, lastGap + 1e-5f);
    lastGap = gap;
  }
  const Vec3 p = cam().localPosition();
  EXPECT_NEAR(p.x, goalX, 1e-3f);
  EXPECT_NEAR(p.y, 10.0f, 1e-4f);
  EXPECT_NEAR(p.z, -5.0f, 1e-4f);
}

TEST_F(CameraFollowTest, AFrameWithNoGameTimeLeavesTheCameraWhereItIs) {
  farmer().setLocalPosition(Vec3(20, 0, 3));
  fx.frames(3);
  // Three frames into a jump the camera is still under way, so a hold differs from having arrived.
  const Vec3 before = cam().localPosition();
  const Vec3 v = follow().velocity;
  fx.engine().time().setTimeScale(0.0f);
  fx.frames(5);
  EXPECT_EQ(cam().localPosition(), before);
  EXPECT_EQ(follow().velocity, v);
}

TEST_F(CameraFollowTest, RemainingGapAfterOneSecondFollowsTheCriticallyDampedCurve) {
  const float d = 100.0f;
  farmer().setLocalPosition(farmer().localPosition() + Vec3(0, 0, d));
  fx.seconds(1.0f);
  // The goal is the farmer's z plus the authored offset of -8.
  const float gap = (farmer().localPosition().z - 8.0f) - cam().localPosition().z;
  const float omega = 2.0f / 0.5f;
  // With omega = 4 after one second: 100 * 5 * e^-4 = 9.16 units left, checked to within 1 unit.
  const float expected = d * (1.0f + omega) * std::exp(-omega);  // about 9.2 % of d
  EXPECT_NEAR(gap, expected, 0.01f * d);
}

TEST(CameraFollowSmoothing, MatchesTheFormulaStepByStep) {
  Vec3 v(1, 0, 0);
  const Vec3 r = CameraFollow::smoothDamp(Vec3(0), Vec3(10, 0, 0), v, 0.5f, 0.1f);
  // omega is 2 / 0.5 and x is omega times the 0.1 s step. Here e = 0.670 and t = -3.9, so the
  // position becomes about 0.68 and the velocity about 11.1.
  const float omega = 4.0f, x = 0.4f;
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float c = -10.0f, t = (1.0f + omega * c) * 0.1f;
  EXPECT_NEAR(r.x, 10.0f + (c + t) * e, 1e-5f);
  EXPECT_NEAR(v.x, (1.0f - omega * t) * e, 1e-5f);
  // A step that would pass the goal lands on it and stops.
  Vec3 fast(1000, 0, 0);
  // Unclamped, this step would reach about x = 67, far past the goal at 1.
  EXPECT_EQ(CameraFollow::smoothDamp(Vec3(0), Vec3(1, 0, 0), fast, 0.5f, 0.1f), Vec3(1, 0, 0));
  EXPECT_EQ(fast, Vec3(0));
}

}  // namespace
