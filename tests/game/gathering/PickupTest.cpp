// Flying pickups: the smoothing factor per frame time, CantayaGel's flight to the player and its
// destruction within 10, nesnegit's release of "bit" just past half of "Scene", its basket chosen
// by PlayerController::hangiFeed, and its parking above the farmer on arrival.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/level/LevelLoader.h"
#include "game/gathering/CantayaGel.h"
#include "game/gathering/nesnegit.h"
#include "game/player/PlayerController.h"
#include "support/TestSupport.h"

using namespace otlak;
using otlak::test::EngineFixture;
using otlak::test::TempDir;
using otlak::test::writeFile;

namespace {

const Vec3 kFarmer{10.0f, 0.0f, -20.0f};

class PickupTest : public ::testing::Test {
 protected:
  PickupTest() {
    // "Scene" pops up and hands over to "New State" once "bit" is set.
    writeFile(dir / "animators" / "test_pickup.json", R"({
      "parameters": {"bit": false},
      "defaultState": "Scene",
      "states": [{"name": "Scene", "length": 1.0, "loop": false}, {"name": "New State", "length": 1.0}],
      "transitions": [{"from": "Scene", "to": "New State", "when": {"bit": true}}]})");
    writeFile(dir / "animators" / "test_flying.json", R"({
      "states": [{"name": "New State", "length": 1.0}, {"name": "Idle", "length": 1.0}]})");
    writeFile(dir / "templates" / "test_Loot.json", R"({"name": "loot2", "components": [
      {"type": "Animator", "controller": "test_flying"}, {"type": "CantayaGel"}]})");
    EngineDef def;
    def.assetsDir = dir.path();
    fx = std::make_unique<EngineFixture>(std::move(def));
    PlayerController::hangiFeed = 0;
    fx->load(R"({"objects": [
      {"name": "farmer", "tag": "Player", "position": [10, 0, -20]},
      {"name": "sepet", "position": [100, 0, 0]},
      {"name": "sepet2", "position": [0, 0, 100]},
      {"name": "sepet3", "position": [-100, 0, 0]},
      {"name": "sepet4", "position": [0, 0, -100]},
      {"name": "piece", "position": [0, 50, 0], "components": [
        {"type": "Animator", "controller": "test_pickup", "enabled": false}, {"type": "nesnegit"}]},
      {"name": "loot", "position": [0, 6, 500], "components": [
        {"type": "Animator", "controller": "test_flying"}, {"type": "CantayaGel"}]}]})");
  }
  ~PickupTest() override { PlayerController::hangiFeed = 0; }

  GameObject& piece() { return fx->find("/piece"); }
  Animator& pieceAnim() { return fx->component<Animator>("/piece"); }
  // Puts the piece in flight ("New State") from `at`.
  void flyFrom(const Vec3& at) {
    piece().transform().setPosition(at);
    pieceAnim().play("New State");
  }

  TempDir dir;
  std::unique_ptr<EngineFixture> fx;
};

struct SmoothingCase {
  float dt;
  float weight;  // of the remaining distance covered in one frame
};

TEST_F(PickupTest, EachFrameCoversTenTimesTheFrameTimeOfTheRemainingDistanceAtMostAll) {
  const SmoothingCase cases[] = {
      {0.02f, 0.2f}, {0.05f, 0.5f}, {1.0f / 60.0f, 1.0f / 6.0f}, {0.1f, 1.0f}, {0.25f, 1.0f}};
  const TemplateRef loot = fx->engine().levels().loadTemplate("test_Loot");
  for (const SmoothingCase& c : cases) {
    SCOPED_TRACE("dt " + std::to_string(c.dt));
    // CantayaGel aims 6 above the player; from 500 away it arrives only when the weight is 1.
    const Vec3 start = kFarmer + Vec3(0.0f, 6.0f, 500.0f);
    ObjectRef gel = fx->scene().instantiate(loot, start, kIdentityRotation).ref();
    fx->frames(1, c.dt);  // its first frame: start, then the first step
    fx->frames(1, c.dt);
    if (c.weight < 1.0f) {
      ASSERT_TRUE(gel);
      const float left = 500.0f * (1.0f - c.weight) * (1.0f - c.weight);
      EXPECT_NEAR(glm::distance(gel->transform().position(), kFarmer + Vec3(0.0f, 6.0f, left)),
                  0.0f, 1e-2f);
      fx->scene().destroy(*gel);
    } else {
      EXPECT_FALSE(gel);  // on the target at once, so within 10 and destroyed
    }

    // nesnegit, flying to "/sepet" with no offset, takes the same step.
    PlayerController::hangiFeed = 1;
    const Vec3 from = Vec3(100.0f, 0.0f, 400.0f);
    piece().setActive(true);
    flyFrom(from);
    fx->frames(1, c.dt);
    const Vec3 step = from + (Vec3(100.0f, 0.0f, 0.0f) - from) * c.weight;
    if (c.weight < 1.0f) {
      EXPECT_NEAR(glm::distance(piece().transform().position(), step), 0.0f, 1e-3f);
    } else {
      EXPECT_FALSE(piece().activeSelf());  // on the basket at once: arrived and parked
      EXPECT_EQ(piece().transform().position(), kFarmer + Vec3(0.0f, 15.0f, 5.0f));
    }
  }
}

TEST_F(PickupTest, CantayaGelWaitsForNewStateAndIsDestroyedWithinTenOfThePlayer) {
  Animator& anim = fx->component<Animator>("/loot");
  GameObject& loot = fx->find("/loot");
  anim.play("Idle");
  anim.setEnabled(false);
  loot.transform().setPosition(kFarmer + Vec3(0.0f, 0.0f, 9.9f));
  fx->frames(30);
  EXPECT_EQ(loot.transform().position(), kFarmer + Vec3(0.0f, 0.0f, 9.9f));  // not in "New State"
  anim.play("New State");
  fx->frames(1);
  EXPECT_EQ(fx->scene().find("/loot"), nullptr);
  EXPECT_TRUE(fx->engine().log().errors().empty());
}

TEST_F(PickupTest, BitIsSetJustPastHalfOfScene) {
  PlayerController::hangiFeed = 1;
  fx->frames(1, 0.001f);  // the first frame switches the piece's animator on
  ASSERT_TRUE(pieceAnim().enabled());
  pieceAnim().play("Scene", 0.5f);
  fx->frames(1, 0.001f);
  EXPECT_FALSE(pieceAnim().getBool("bit"));
  EXPECT_EQ(pieceAnim().currentStateName(), "Scene");
  pieceAnim().play("Scene", 0.51f);
  fx->frames(1, 0.001f);
  EXPECT_TRUE(pieceAnim().getBool("bit"));
  EXPECT_EQ(pieceAnim().currentStateName(), "New State");
  fx->frames(10);
  EXPECT_TRUE(pieceAnim().getBool("bit"));  // never cleared here
}

TEST_F(PickupTest, OutsideAFeedAreaTheAnimatorIsLeftAloneAndNothingFlies) {
  for (int feed : {0, 5}) {
    PlayerController::hangiFeed = feed;
    fx->frames(30);
    EXPECT_FALSE(pieceAnim().enabled()) << feed;
    EXPECT_EQ(piece().transform().position(), Vec3(0.0f, 50.0f, 0.0f)) << feed;
  }
  // In flight with no basket chosen yet, it waits.
  pieceAnim().setEnabled(true);
  flyFrom(Vec3(0.0f, 50.0f, 0.0f));
  fx->frames(10);
  EXPECT_EQ(piece().transform().position(), Vec3(0.0f, 50.0f, 0.0f));
  EXPECT_TRUE(piece().activeSelf());
}

TEST_F(PickupTest, ThePieceTurnsToTheNewBasketOnTheFirstFrameHangiFeedChanges) {
  const float dt = 0.02f;
  PlayerController::hangiFeed = 1;
  flyFrom(Vec3(0.0f, 0.0f, 0.0f));
  fx->frames(1, dt);
  Vec3 p = piece().transform().position();
  EXPECT_NEAR(glm::distance(p, Vec3(20.0f, 0.0f, 0.0f)), 0.0f, 1e-3f);  // towards "/sepet"

  PlayerController::hangiFeed = 3;
  fx->frames(1, dt);
  EXPECT_NEAR(glm::distance(piece().transform().position(), p + (Vec3(-100, 0, 0) - p) * 0.2f),
              0.0f, 1e-3f);
  EXPECT_EQ(fx->component<nesnegit>("/piece").sepet.get(), &fx->find("/sepet3"));

  p = piece().transform().position();
  PlayerController::hangiFeed = 0;  // left the area: the last basket stays the target
  fx->frames(1, dt);
  EXPECT_NEAR(glm::distance(piece().transform().position(), p + (Vec3(-100, 0, 0) - p) * 0.2f),
              0.0f, 1e-3f);
}

TEST_F(PickupTest, OnArrivalThePieceHidesAndParksAboveTheFarmer) {
  PlayerController::hangiFeed = 4;
  flyFrom(Vec3(0.0f, 0.0f, -100.0f) + Vec3(0.0f, 0.0f, 30.0f));
  int frames = 0;
  while (piece().activeSelf() && frames < 100) {
    fx->frames(1, 0.05f);
    ++frames;
  }
  ASSERT_FALSE(piece().activeSelf());
  EXPECT_EQ(frames, 2);  // 30 -> 15 -> 7.5 from the basket: arrival below 10
  EXPECT_EQ(piece().transform().position(), kFarmer + Vec3(0.0f, 15.0f, 5.0f));

  // Shown again (as the farmer's feed-grass launch does), it pops up from "Scene" afresh.
  piece().setActive(true);
  EXPECT_EQ(pieceAnim().currentStateName(), "Scene");
  EXPECT_FALSE(pieceAnim().getBool("bit"));
}

}  // namespace
