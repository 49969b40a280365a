// The axe: its swing window over the harvest cycle, and the hit that throws eight pieces and
// credits the bag.

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "game/gathering/BaltaKod.h"
#include "game/state/GameData.h"
#include "tests/game/gathering/GatheringTestSupport.h"

using namespace otlak;

namespace {

class BaltaKodWindowTest : public ::testing::Test, protected test::GatheringFixture {
 protected:
  BaltaKodWindowTest() {
    fx->load(R"({"objects": [
      {"name": "model", "components": [{"type": "Animator", "controller": "test_farmer"}]},
      {"name": "axe", "tag": "Balta", "components": [{"type": "BoxCollider", "isTrigger": true},
        {"type": "BaltaKod", "stickmanAnim": "/model"}]}]})");
    fx->frames(1);
  }
  Animator& anim() { return fx->component<Animator>("/model"); }
  BoxCollider& box() { return fx->component<BoxCollider>("/axe"); }
  // One frame with the harvest state at normalised time t, the collider starting as `before`.
  bool after(float t, bool before) {
    box().setEnabled(before);
    anim().play("harvest", t);
    fx->frames(1);
    return box().enabled();
  }
};

TEST_F(BaltaKodWindowTest, ColliderFollowsTheSliceOfEachCycle) {
  struct Case {
    float t;
    bool fromOff, fromOn;  // the collider after one frame, starting off / on
  };
  const Case cases[] = {
      {3.3f, true, true},     // inside the window: on
      {0.21f, true, true},
      {0.44f, true, true},
      {3.5f, false, false},   // 0.45..0.6: off
      {0.46f, false, false},
      {0.59f, false, false},
      {3.7f, false, true},    // elsewhere: unchanged
      {3.1f, false, true},
      {0.2f, false, true},    // the bounds themselves change nothing
      {0.45f, false, true},
      {0.6f, false, true},
      {0.0f, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(after(c.t, false), c.fromOff) << "t = " << c.t << " from off";
    EXPECT_EQ(after(c.t, true), c.fromOn) << "t = " << c.t << " from on";
  }
}

TEST_F(BaltaKodWindowTest, OffOutsideHarvestWhileRunningAndWithAFullBag) {
  anim().play("Idle", 0.3f);
  box().setEnabled(true);
  fx->frames(1);
  EXPECT_FALSE(box().enabled());

  PlayerController::kosuyorMu = true;
  EXPECT_FALSE(after(0.3f, true));
  PlayerController::kosuyorMu = false;

  GameData::Cantalimit = 60;
  GameData::Otsayisi = 60.0f;
  for (float t : {0.3f, 0.5f, 0.7f}) EXPECT_FALSE(after(t, true)) << t;
  GameData::Otsayisi = 59.9f;
  EXPECT_TRUE(after(0.3f, false));
}

}  // namespace
