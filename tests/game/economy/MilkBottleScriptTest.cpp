// Milk bottles: they wait for the appearing animation, fly to the farmer or to the sell car as
// PlayerController::hangiFeed says, return to the pool within 10 / 20 of it, and come back from
// the pool reset (child on the root, authored rotation, animation from the start).

#include <cmath>
#include <memory>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "game/economy/MilkBottleScript.h"
#include "game/player/PlayerController.h"
#include "game/pool/KobbelManager.h"
#include "support/TestSupport.h"

using namespace otlak;
using otlak::test::EngineFixture;
using otlak::test::TempDir;
using otlak::test::writeFile;

namespace {

const Vec3 kFarmer{0.0f, 0.0f, 0.0f};
const Vec3 kCar{200.0f, 0.0f, 0.0f};

class MilkBottleScriptTest : public ::testing::Test {
 protected:
  MilkBottleScriptTest() {
    writeFile(dir / "animators" / "test_milk.json", R"({
      "parameters": {"bit": false},
      "defaultState": "Scene",
      "states": [{"name": "Scene", "length": 1.0, "loop": false},
                 {"name": "New State", "length": 1.0, "loop": true}],
      "transitions": [{"from": "Scene", "to": "New State", "when": {"bit": true}}]})");
    writeFile(dir / "templates" / "test_Milk.json", R"({
      "name": "Milk", "components": [{"type": "MilkBottleScript"}],
      "children": [{"name": "bottle", "rotation": [0, 30, 0],
                    "components": [{"type": "Animator", "controller": "test_milk"}]}]})");
    EngineDef def;
    def.assetsDir = dir.path();
    fx = std::make_unique<EngineFixture>(std::move(def));
    fx->load(R"({"objects": [
      {"name": "farmer", "position": [0, 0, 0]},
      {"name": "sellcar", "position": [200, 0, 0]},
      {"name": "KobbelPool", "components": [{"type": "KobbelPool", "templateSpawns": [
        {"name": "Milk", "template": "template:test_Milk", "preloadAmount": 2}]}]}]})");
    PlayerController::hangiFeed = 0;
  }
  ~MilkBottleScriptTest() override { PlayerController::hangiFeed = 0; }

  KobbelPool& pool() { return KobbelManager::Instance(fx->scene()).KobbelPools()["KobbelPool"]; }
  GameObject& spawn(const Vec3& at) { return pool().Spawn("Milk", at, Vec3(0.0f, 120.0f, 0.0f)); }
  static GameObject& child(GameObject& bottle) { return bottle.transform().child(0)->gameObject(); }
  static Animator& anim(GameObject& bottle) { return *child(bottle).getComponent<Animator>(); }

  // Runs frames until the bottle's animator has reached "New State", checking on the way that the
  // bottle stands still and that "bit" is raised exactly once "Scene" is past 0.4.
  void runUntilFlying(GameObject& bottle, float dt) {
    const Vec3 start = child(bottle).transform().position();
    for (int i = 0; i < 200 && !anim(bottle).isInState("New State"); ++i) {
      ASSERT_EQ(anim(bottle).currentStateName(), "Scene");
      const float before = anim(bottle).normalizedTime();
      fx->frames(1, dt);
      EXPECT_EQ(anim(bottle).getBool("bit") || anim(bottle).isInState("New State"), before > 0.4f)
          << "normalised time " << before;
      EXPECT_EQ(child(bottle).transform().position(), start);
    }
    ASSERT_TRUE(anim(bottle).isInState("New State"));
    EXPECT_TRUE(bottle.activeSelf());
  }

  TempDir dir;
  std::unique_ptr<EngineFixture> fx;
};

TEST_F(MilkBottleScriptTest, WaitsForTheAppearingAnimationThenCoversOneSixthPerFrameAt60Fps) {
  const Vec3 box{0.0f, 0.0f, 60.0f};
  GameObject& bottle = spawn(box);
  runUntilFlying(bottle, 1.0f / 60.0f);
  const Vec3 target = kFarmer + Vec3(0.0f, 8.0f, 0.0f);
  Vec3 p = box;
  for (int i = 0; i < 3; ++i) {
    fx->frames(1, 1.0f / 60.0f);
    p = p + (target - p) * (10.0f / 60.0f);
    const Vec3 got = child(bottle).transform().position();
    EXPECT_NEAR(glm::distance(got, p), 0.0f, 1e-3f) << "flight frame " << i + 1;
  }
  EXPECT_EQ(bottle.transform().position(), box);  // only the child moves
  EXPECT_TRUE(fx->engine().log().errors().empty());
}

// hangiFeed picks the destination; the arrival distance is 10 at the farmer and 20 at the car.
// The bottle starts 8 above the destination's height, x0 to the side, so each frame at weight 0.5
// halves the side distance: 24.4 -> 12.2 (14.6 away) -> 6.1 (10.06) -> 3.05 (8.6); a weight of 1
// puts it on the target.
struct FlightCase {
  int hangiFeed;
  float dt;
  float x0;
  int framesToArrive;
};

TEST_F(MilkBottleScriptTest, DestinationAndArrivalDistanceFollowHangiFeed) {
  const FlightCase cases[] = {
      {0, 0.05f, 24.4f, 3},  // farmer: 14.6 and 10.06 are not arrivals
      {3, 0.05f, 24.4f, 3},  // in a feed area: still the farmer
      {5, 0.05f, 48.0f, 2},  // sell car: 25.3 is not, 14.4 is
      {5, 0.05f, 24.0f, 1},
      {0, 0.1f, 1000.0f, 1},  // weight clamps to 1: on the target in one frame
      {5, 0.2f, 1000.0f, 1},
  };
  for (const FlightCase& c : cases) {
    SCOPED_TRACE("hangiFeed " + std::to_string(c.hangiFeed) + ", dt " + std::to_string(c.dt) +
                 ", x0 " + std::to_string(c.x0));
    const Vec3 dest = c.hangiFeed == 5 ? kCar : kFarmer;
    const Vec3 target = dest + Vec3(0.0f, 8.0f, 0.0f);
    PlayerController::hangiFeed = c.hangiFeed;
    GameObject& bottle = spawn(target + Vec3(c.x0, 0.0f, 0.0f));
    runUntilFlying(bottle, c.dt);
    int frames = 0;
    while (bottle.activeSelf() && frames < 10) {
      const Vec3 p = child(bottle).transform().position();
      fx->frames(1, c.dt);
      ++frames;
      if (bottle.activeSelf()) {
        const Vec3 expected = p + (target - p) * std::min(c.dt * 10.0f, 1.0f);
        EXPECT_NEAR(glm::distance(child(bottle).transform().position(), expected), 0.0f, 1e-3f);
      }
    }
    EXPECT_EQ(frames, c.framesToArrive);
    EXPECT_FALSE(bottle.activeSelf());
  }
  EXPECT_TRUE(fx->engine().log().errors().empty());
}

TEST_F(MilkBottleScriptTest, ABottleInFlightTurnsWhenHangiFeedChanges) {
  PlayerController::hangiFeed = 5;
  GameObject& bottle = spawn(Vec3(100.0f, 0.0f, 100.0f));
  runUntilFlying(bottle, 0.02f);
  fx->frames(1, 0.02f);  // one step towards the car
  Vec3 p = child(bottle).transform().position();
  EXPECT_NEAR(glm::distance(p, Vec3(100.0f, 0.0f, 100.0f) +
                                   (kCar + Vec3(0, 8, 0) - Vec3(100, 0, 100)) * 0.2f),
              0.0f, 1e-3f);
  PlayerController::hangiFeed = 0;  // sellexit ran: the rest of the way goes to the farmer
  fx->frames(1, 0.02f);
  const Vec3 expected = p + (kFarmer + Vec3(0, 8, 0) - p) * 0.2f;
  EXPECT_NEAR(glm::distance(child(bottle).transform().position(), expected), 0.0f, 1e-3f);
}

TEST_F(MilkBottleScriptTest, DespawnResetsChildAndAnimationSoTheNextSpawnStartsAgain) {
  GameObject& bottle = spawn(Vec3(0.0f, 0.0f, 5.0f));
  const Quat authored = child(bottle).transform().localRotation();
  runUntilFlying(bottle, 0.1f);
  fx->frames(1, 0.1f);
  ASSERT_FALSE(bottle.activeSelf());
  EXPECT_EQ(child(bottle).transform().localPosition(), Vec3(0.0f));
  EXPECT_NEAR(std::abs(glm::dot(child(bottle).transform().localRotation(), authored)), 1.0f, 1e-6f);
  EXPECT_EQ(anim(bottle).currentStateName(), "Scene");
  EXPECT_FALSE(anim(bottle).getBool("bit"));
  EXPECT_EQ(bottle.transform().parent(), nullptr);  // "Milk" does not re-parent

  // The pool hands out the same (lowest free) member; it appears again at the new root position.
  const Vec3 again{30.0f, 0.0f, 40.0f};
  GameObject& second = spawn(again);
  ASSERT_EQ(&second, &bottle);
  EXPECT_EQ(child(second).transform().position(), again);
  runUntilFlying(second, 0.1f);
}

}  // namespace
