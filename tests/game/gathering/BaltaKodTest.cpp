// The axe: its swing window over the harvest cycle, and the hit that throws eight pieces and
// credits the bag.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "game/gathering/BaltaKod.h"
#include "game/pool/KobbelPool.h"
#include "game/state/GameData.h"
#include "tests/game/gathering/GatheringTestSupport.h"

using namespace otlak;

namespace {

// Checks the axe in two halves: when its collider is on, and what a contact does to the pool, the
// bag and the target. The window tests put the animator at a chosen time, step one frame and read
// the collider. The hit tests let the harvest loop run by itself against targets placed within
// reach, then count active pool members and read the bag. Both halves share static game state, so
// the bag and the running flag have to be set or put back around each check.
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
    // The starting value is set before the frame runs, so comparing a start from off with one from
    // on separates "left alone" from "switched".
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
  // Only the fraction of t matters: 3.3 is 0.3 into its cycle, between 0.2 and 0.45, so the
  // collider goes on. A pair of true, true means switched on, false, false switched off, and
  // false, true left as it was.
  const Case cases[] = {
      {3.3f, true, true},                                                  // inside the window: on
      {0.21f, true, true},   {0.44f, true, true},   {3.5f, false, false},  // 0.45..0.6: off
      {0.46f, false, false}, {0.59f, false, false}, {3.7f, false, true},   // elsewhere: unchanged
      {3.1f, false, true},   {0.2f, false, true},  // the bounds themselves change nothing
      {0.45f, false, true},  {0.6f, false, true},   {0.0f, false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(after(c.t, false), c.fromOff) << "t = " << c.t << " from off";
    EXPECT_EQ(after(c.t, true), c.fromOn) << "t = " << c.t << " from on";
  }
}

TEST_F(BaltaKodWindowTest, OffOutsideHarvestWhileRunningAndWithAFullBag) {
  // 0.3 would open the window in the harvest state, so only the state can close it here.
  anim().play("Idle", 0.3f);
  box().setEnabled(true);
  fx->frames(1);
  EXPECT_FALSE(box().enabled());

  PlayerController::kosuyorMu = true;
  EXPECT_FALSE(after(0.3f, true));
  // The flag is static and would keep the collider off in the checks below. A failed EXPECT does
  // not return, so this line is still reached.
  PlayerController::kosuyorMu = false;

  GameData::Cantalimit = 60;
  // A full bag closes the collider at 0.7 too, where the cycle alone would leave it on. At 59.9 of
  // 60 the window works again.
  GameData::Otsayisi = 60.0f;
  for (float t : {0.3f, 0.5f, 0.7f}) EXPECT_FALSE(after(t, true)) << t;
  GameData::Otsayisi = 59.9f;
  EXPECT_TRUE(after(0.3f, false));
}

}  // namespace

namespace {

// The axe swinging in the harvest loop, and targets moved into it.
class BaltaKodHitTest : public ::testing::Test, protected test::GatheringFixture {
 protected:
  void load(const std::string& targets, int ot = 16) {
    fx->load(R"({"objects": [)" + axeRig() + "," + test::gatheringPool(ot) + "," + targets + "]}");
    GameData::Otsayisi = 0.0f;
    GameData::Cantalimit = 60;
    fx->component<Animator>("/model").setBool("vuracakmi", true);
  }
  // Swings until the bag changes or a second of play has passed.
  void swing() {
    for (int i = 0; i < 90 && GameData::Otsayisi == 0.0f; ++i) fx->frames(1);
  }
  // A member counts as out while it is active. at() throws if the pool has no such item, so a
  // wrong name cannot pass for an empty result.
  std::vector<GameObject*> piecesOut() {
    std::vector<GameObject*> out;
    for (const ObjectRef& m : fx->component<KobbelPool>("/KobbelPool").spawns.at("Ot"))
      if (m->activeSelf()) out.push_back(m.get());
    return out;
  }
  static std::string tuft(const std::string& name, float x) {
    return R"({"template": "test_Short", "name": ")" + name + R"(", "position": [)" +
           std::to_string(x) + ", 0, 0]}";
  }
};

TEST_F(BaltaKodHitTest, OneTuftGivesEightPiecesAboveItAndTwoTenths) {
  load(tuft("tuft", 0.3f));
  EXPECT_FALSE(fx->component<Animator>("/tuft").enabled());
  swing();
  EXPECT_FLOAT_EQ(GameData::Otsayisi, 0.2f);
  const auto pieces = piecesOut();
  ASSERT_EQ(pieces.size(), 8u);
  // The first piece matches itself, so this ends at 1 or more; a result below 8 means at least one
  // piece is turned differently.
  int sameRotation = 0;
  for (GameObject* p : pieces) {
    EXPECT_EQ(p->transform().position(), Vec3(0.3f, 5.0f, 0.0f));
    sameRotation +=
        std::abs(glm::dot(p->transform().rotation(), pieces[0]->transform().rotation())) > 0.9999f;
  }
  EXPECT_LT(sameRotation, 8);  // each has its own
  EXPECT_TRUE(fx->component<Animator>("/tuft").enabled());
  fx->frames(30);
  EXPECT_FLOAT_EQ(GameData::Otsayisi, 0.2f);  // one contact, one credit
}

TEST_F(BaltaKodHitTest, TwoTuftsInOneSwingGiveSixteenPiecesAndFourTenths) {
  // The tufts lie on both sides of the axe, and swing() stops at the first frame that changes the
  // bag, so both hits must land in that frame. The 2 x 8 pieces use up the default pool of 16
  // exactly.
  load(tuft("a", 0.3f) + "," + tuft("b", -0.3f));
  swing();
  EXPECT_NEAR(GameData::Otsayisi, 0.4f, 1e-6f);
  EXPECT_EQ(piecesOut().size(), 16u);
}

TEST_F(BaltaKodHitTest, OtherTargetsAreIgnored) {
  load(
      R"({"name": "pond", "tag": "Havuz", "components": [{"type": "SphereCollider", "isTrigger": true}]},
          {"name": "player", "tag": "Player", "components": [{"type": "BoxCollider", "isTrigger": true}]},
          {"name": "plain", "components": [{"type": "BoxCollider", "isTrigger": true}]})");
  fx->frames(90);
  EXPECT_EQ(GameData::Otsayisi, 0.0f);
  EXPECT_TRUE(piecesOut().empty());
  EXPECT_TRUE(fx->engine().log().errors().empty());
}

TEST_F(BaltaKodHitTest, ExhaustedPiecesStopTheHitBeforeItsCredit) {
  // With 5 pieces in the pool the sixth spawn fails. The five already out stay, but the credit and
  // the tuft's animation come after the spawning, so neither happens.
  load(tuft("tuft", 0.3f), 5);
  fx->frames(90);
  EXPECT_EQ(piecesOut().size(), 5u);
  EXPECT_EQ(GameData::Otsayisi, 0.0f);
  EXPECT_FALSE(fx->component<Animator>("/tuft").enabled());
  ASSERT_FALSE(fx->engine().log().errors().empty());
  EXPECT_NE(fx->engine().log().errors()[0].find("no free member"), std::string::npos);
}

}  // namespace
