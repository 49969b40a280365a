// Drag steering of the farmer: the floating stick, its constant speed, the per-axis viewport
// mapping, turning, the edge latch, the suppressions, and the next-level zone.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/game/player/PlayerTestSupport.h"

using namespace otlak;

namespace {

class SteeringTest : public ::testing::Test, protected test::FarmerFixture {
 protected:
  SteeringTest() { loadSteering(); }
  void loadSteering(const std::string& fields = "") {
    loadLevel(farmer(fields) + "," + camera());
    move(540, 600);  // first frame: pointer mid-screen
  }
  Rigidbody& body() { return fx->component<Rigidbody>("/farmer"); }
  float yaw() { return fx->find("/farmer").transform().eulerAngles().y; }
};

TEST_F(SteeringTest, PressThenHoldingStillLeavesTheFarmerStanding) {
  body().setVelocity(Vec3(5, 0, 0));
  down(540, 600);
  EXPECT_EQ(pc().dragOrigin, Vec3(540, 600, 0));
  EXPECT_EQ(body().velocity(), Vec3(5, 0, 0));  // the press frame does not touch the body
  EXPECT_FALSE(PlayerController::kosuyorMu);
  still(5);
  EXPECT_EQ(body().velocity(), Vec3(0.0f));
  EXPECT_FALSE(PlayerController::kosuyorMu);
  EXPECT_EQ(pc().dragOrigin, Vec3(540, 600, 0));
}

TEST_F(SteeringTest, ShortAndLongDragsInOneDirectionGiveTheSameSpeed) {
  const Vec2 drags[] = {{3, 1}, {30, 10}, {480, 160}};
  Vec3 first(0.0f);
  for (const Vec2& d : drags) {
    down(540, 900);
    move(540 + d.x, 900 + d.y);
    const Vec3 v = body().velocity();
    EXPECT_NEAR(glm::length(v), 75.0f, 1e-3f) << d.x;
    EXPECT_EQ(v.y, 0.0f);
    if (first == Vec3(0.0f)) first = v;
    EXPECT_NEAR(glm::distance(v, first), 0.0f, 1e-3f) << d.x;
    EXPECT_TRUE(PlayerController::kosuyorMu);
    up();
    EXPECT_EQ(body().velocity(), Vec3(0.0f));
    EXPECT_FALSE(PlayerController::kosuyorMu);
  }
}

TEST_F(SteeringTest, EachAxisIsDividedByItsOwnScreenSize) {
  // 1080 x 1920 portrait: 108 px right and 192 px up are 0.1 and 0.1 of the viewport.
  down(300, 500);
  move(408, 692);
  const Vec3 v = body().velocity();
  EXPECT_NEAR(v.x, 75.0f / std::sqrt(2.0f), 1e-3f);
  EXPECT_NEAR(v.z, 75.0f / std::sqrt(2.0f), 1e-3f);
  // 1200 degrees per second at 60 frames per second: 20 degrees a frame, settled after three.
  EXPECT_NEAR(yaw(), 20.0f, 1e-3f);
  still(3);
  EXPECT_NEAR(yaw(), 45.0f, 1e-3f);
}

TEST_F(SteeringTest, VerticalDragMovesAlongZWithoutTurning) {
  const float before = yaw();
  down(540, 900);
  move(540, 1300);
  EXPECT_NEAR(body().velocity().z, 75.0f, 1e-3f);
  EXPECT_EQ(body().velocity().x, 0.0f);
  EXPECT_FALSE(PlayerController::kosuyorMu);  // no horizontal part: the flag is left alone
  EXPECT_EQ(yaw(), before);
  move(540, 500);
  EXPECT_NEAR(body().velocity().z, -75.0f, 1e-3f);
  // A horizontal part sets the flag; a vertical drag after it keeps it.
  move(700, 500);
  EXPECT_TRUE(PlayerController::kosuyorMu);
  move(540, 300);
  EXPECT_TRUE(PlayerController::kosuyorMu);
}

TEST_F(SteeringTest, RunningFlagReachesTheAnimatorOneFrameLater) {
  Animator& anim = fx->component<Animator>("/farmer");
  down(540, 900);
  move(700, 900);
  EXPECT_TRUE(PlayerController::kosuyorMu);
  EXPECT_FALSE(anim.getBool("kosacakmi"));  // written before this frame's drag
  still(1);
  EXPECT_TRUE(anim.getBool("kosacakmi"));
}

TEST_F(SteeringTest, SteeringOffUntilThePointerOnceNearsAnEdge) {
  // W = 1080: the edges are x < 216 or x > 864, and y < 216 or y > 864 (the width, for y too).
  struct Case {
    Vec2 p;
    bool latches;
  };
  const Case cases[] = {{{215, 600}, true},  {{865, 600}, true},  {{216, 600}, false},
                        {{864, 600}, false}, {{540, 215}, true},  {{540, 865}, true},
                        {{540, 216}, false}, {{540, 864}, false}, {{540, 1500}, true}};
  for (const Case& c : cases) {
    loadSteering(R"("cameraDragging": false)");
    move(540, 600);
    down(540, 600);
    move(700, 600);
    EXPECT_EQ(body().velocity(), Vec3(0.0f));
    EXPECT_EQ(pc().dragOrigin, Vec3(0.0f));
    up();
    move(c.p.x, c.p.y);
    EXPECT_EQ(pc().cameraDragging, c.latches) << c.p.x << ", " << c.p.y;
    move(540, 600);  // back in the middle: the latch stays
    EXPECT_EQ(pc().cameraDragging, c.latches);
    down(540, 600);
    move(700, 600);
    EXPECT_EQ(glm::length(body().velocity()) > 1.0f, c.latches) << c.p.x << ", " << c.p.y;
    up();
  }
}

TEST_F(SteeringTest, OpenTaskPageFreezesSteeringWhereItIs) {
  down(540, 900);
  move(700, 900);
  still(1);  // the animator hears of the run a frame later
  const Vec3 v = body().velocity();
  ASSERT_GT(glm::length(v), 1.0f);
  SahneScripts::taskPageAcikMi = true;
  up();
  still(3);
  EXPECT_EQ(body().velocity(), v);  // nothing stops the body
  EXPECT_TRUE(PlayerController::kosuyorMu);
  EXPECT_TRUE(fx->component<Animator>("/farmer").getBool("kosacakmi"));
  SahneScripts::taskPageAcikMi = false;
  still(1);
  EXPECT_EQ(body().velocity(), Vec3(0.0f));
  EXPECT_FALSE(PlayerController::kosuyorMu);
}

TEST_F(SteeringTest, ButtonUnderThePointerFreezesSteeringUntilThePointerIsOverNothing) {
  fx->load(R"({"objects": [)" + farmer() + "," + camera() + R"(,
    {"name": "ui", "components": [{"type": "Canvas", "useSafeArea": false}], "children": [
      {"name": "sell", "tag": "Button", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "offset": [0, 0], "size": [300, 300]}, {"type": "Button"}]},
      {"name": "deco", "components": [
        {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
         "offset": [0, 0], "size": [300, 300]}, {"type": "Button"}]}]}]})");
  move(540, 900);
  down(540, 900);
  move(700, 900);
  const Vec3 v = body().velocity();
  ASSERT_GT(glm::length(v), 1.0f);

  move(100, 100);  // over the "Button"
  EXPECT_TRUE(pc().buttonaDegiyor);
  up();
  EXPECT_EQ(body().velocity(), v);  // frozen: not even the release stops him
  EXPECT_TRUE(PlayerController::kosuyorMu);
  move(980, 100);  // over an untagged button: still frozen, the latch holds
  EXPECT_TRUE(pc().buttonaDegiyor);
  EXPECT_EQ(body().velocity(), v);
  move(540, 900);  // over nothing: released
  EXPECT_FALSE(pc().buttonaDegiyor);
  EXPECT_EQ(body().velocity(), Vec3(0.0f));
  EXPECT_FALSE(PlayerController::kosuyorMu);

  // An untagged button without the latch does not suppress anything.
  move(980, 100);
  down(980, 100);
  move(700, 100);
  EXPECT_GT(glm::length(body().velocity()), 1.0f);
}

TEST_F(SteeringTest, NextLevelZoneOpensAtOneHundredSold) {
  loadLevel(farmer(R"("nextLevelArea": "/next")") + "," + camera() + R"(,
    {"name": "next", "tag": "NextArea", "active": false,
     "components": [{"type": "BoxCollider", "isTrigger": true, "enabled": false}]})");
  GameData::Satilansut = 99;
  still(2);
  GameObject& next = fx->find("/next");
  EXPECT_FALSE(next.activeSelf());
  EXPECT_FALSE(next.getComponent<BoxCollider>()->enabled());
  GameData::Satilansut = 100;
  still(1);
  EXPECT_TRUE(next.activeSelf());
  EXPECT_TRUE(next.getComponent<BoxCollider>()->enabled());
  GameData::Satilansut = 0;
}

TEST_F(SteeringTest, FirstFrameResetsTheSharedStatics) {
  PlayerController::levelGecteMi = true;
  PlayerController::hangiFeed = 3;
  PlayerController::kosuyorMu = true;
  loadLevel(farmer() + "," + camera());
  still(1);
  EXPECT_FALSE(PlayerController::levelGecteMi);
  EXPECT_EQ(PlayerController::hangiFeed, 0);
  EXPECT_FALSE(PlayerController::kosuyorMu);
  const nlohmann::json statics = engine().dump()["statics"];
  EXPECT_EQ(statics["PlayerController.kosuyorMu"], false);
  EXPECT_EQ(statics["PlayerController.hangiFeed"], 0);
  EXPECT_EQ(statics["PlayerController.levelGecteMi"], false);
}

}  // namespace
