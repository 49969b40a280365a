// Fishing: the rod's window in the "fishing" cycle, the catch (16 fish, +6 bag, +6 fishing tally),
// the pond's four contacts, its depletion shown at 40 % per frame and its reopening 40 s later,
// and the fish: thrown, scaled, waiting, then flying home and back to the pool within 10.

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleEffect.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "game/gathering/BalikKod.h"
#include "game/gathering/HavuzKod.h"
#include "game/gathering/OltaKod.h"
#include "game/player/PlayerController.h"
#include "game/pool/KobbelManager.h"
#include "game/state/GameData.h"
#include "support/TestSupport.h"

using namespace otlak;
using otlak::test::EngineFixture;
using otlak::test::TempDir;
using otlak::test::writeFile;

namespace {

// Steps a rod, a pond and pooled fish through a scene written as text and checks the state after
// single frames. The fixture writes the animator and fish files, starts the engine on them and
// loads level(); tests then hold the rod's window open, move the rod or the probe onto the pond,
// and read the pool, the bag and the pond. The pond lies 50 from the farmer, so a fresh catch is
// out of his reach, and the away point is 30 from the pond, clear of its radius of 3. Bag, tally
// and running flag are static and not part of the scene.
const Vec3 kPond{50.0f, 0.0f, 0.0f};
const Vec3 kAway{50.0f, 0.0f, 30.0f};

// The farmer (animated), the rod on its own kinematic body, a plain "Balta" probe, the pond, and
// a pool of fish. Fish are heavy and float, so a throw moves them slowly and predictably.
std::string level(int balik, int balik2) {
  // The probe carries the rod's tag but no OltaKod, so it can wear the pond down without spawning
  // fish, filling the bag or depending on the swing window.
  return R"({"objects": [
    {"name": "farmer", "tag": "Player", "components": [{"type": "Animator", "controller": "test_farmer"}]},
    {"name": "rod", "tag": "Balta", "position": [50, 0, 30], "components": [
      {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
      {"type": "BoxCollider", "isTrigger": true, "size": [1, 1, 1]},
      {"type": "ParticleEffect"},
      {"type": "OltaKod", "stickmanAnim": "/farmer"}]},
    {"name": "probe", "tag": "Balta", "position": [-50, 0, 30], "components": [
      {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
      {"type": "BoxCollider", "isTrigger": true}]},
    {"name": "pond", "tag": "Havuz", "position": [50, 0, 0], "components": [
      {"type": "SphereCollider", "isTrigger": true, "radius": 3},
      {"type": "MeshRenderer", "mesh": "sphere"},
      {"type": "HavuzKod"}]},
    {"name": "KobbelPool", "components": [{"type": "KobbelPool", "templateSpawns": [
      {"name": "Balik", "template": "template:test_Fish", "preloadAmount": )" +
         std::to_string(balik) + R"(},
      {"name": "Balik2", "template": "template:test_Fish", "preloadAmount": )" +
         std::to_string(balik2) + R"(}]}]}]})";
}

class FishingTest : public ::testing::Test {
 protected:
  explicit FishingTest(int balik = 40, int balik2 = 40) {
    // Both files must exist before the scene is loaded, because level() refers to them by name.
    // Each state lasts 1 s, so normalised time and seconds are the same number.
    writeFile(dir / "animators" / "test_farmer.json", R"({
      "parameters": {"fishing": false},
      "states": [{"name": "Idle", "length": 1.0}, {"name": "fishing", "length": 1.0},
                 {"name": "harvest", "length": 1.0}]})");
    writeFile(dir / "templates" / "test_Fish.json", R"({"name": "Fish", "components": [
      {"type": "Rigidbody", "mass": 100, "useGravity": false}, {"type": "BalikKod"}]})");
    EngineDef def;
    def.assetsDir = dir.path();
    fx = std::make_unique<EngineFixture>(std::move(def));
    PlayerController::kosuyorMu = false;
    fx->load(level(balik, balik2));
  }
  // The running flag is static, so it is cleared again here to keep a test that set it from
  // affecting whichever test runs next.
  ~FishingTest() override { PlayerController::kosuyorMu = false; }

  Animator& farmerAnim() { return fx->component<Animator>("/farmer"); }
  BoxCollider& rodBox() { return fx->component<BoxCollider>("/rod"); }
  HavuzKod& pond() { return fx->component<HavuzKod>("/pond"); }
  KobbelPool& pool() { return fx->component<KobbelPool>("/KobbelPool"); }
  int activeFish(const std::string& item) {
    int n = 0;
    for (const ObjectRef& m : pool().spawns.at(item)) n += m->activeSelf();
    return n;
  }
  // The farmer's animator held in "fishing" inside the rod's window.
  void holdWindowOpen() {
    farmerAnim().play("fishing", 0.65f);
    // Switching the animator off freezes it at 0.65. Left running, the 1 s state would reach 0.75
    // after 0.1 s, five frames of 0.02 s, and the rod would shut.
    farmerAnim().setEnabled(false);
  }
  // The object jumps straight to the new place and one frame is stepped, so the contact and its
  // effects can be checked as soon as this returns.
  void moveTo(const std::string& path, const Vec3& at, float dt = 0.02f) {
    fx->find(path).transform().setPosition(at);
    fx->frames(1, dt);
  }

  TempDir dir;
  std::unique_ptr<EngineFixture> fx;
};

struct WindowCase {
  const char* state;
  float normalizedTime;
  bool running;
  float bag;
  bool before;
  bool after;
};

TEST_F(FishingTest, TheRodsWindowOpensAndClosesOnlyInsideItsSlices) {
  // Only the fraction of the time counts: 3.65 is 0.65 into the fourth pass. One row with equal
  // before and after could also mean "switched to that value", so 3.50 and 3.75 appear from both
  // on and off to show that they change nothing.
  const WindowCase cases[] = {
      {"fishing", 3.65f, false, 0.0f, false, true},  // 0.6 < t < 0.75: on
      {"fishing", 3.70f, false, 0.0f, false, true},
      {"fishing", 3.80f, false, 0.0f, true, false},  // 0.75 < t < 0.9: off
      {"fishing", 3.50f, false, 0.0f, true, true},   // below 0.6: unchanged
      {"fishing", 3.50f, false, 0.0f, false, false},
      {"fishing", 0.60f, false, 0.0f, false, false},  // the bounds themselves: unchanged
      {"fishing", 3.75f, false, 0.0f, true, true},
      {"fishing", 3.75f, false, 0.0f, false, false},
      {"fishing", 0.90f, false, 0.0f, true, true},
      {"fishing", 3.95f, false, 0.0f, true, true},
      {"harvest", 0.65f, false, 0.0f, true, false},   // another state: off
      {"fishing", 0.65f, true, 0.0f, true, false},    // running: off inside the window
      {"fishing", 0.65f, false, 60.0f, true, false},  // bag full (60 of 60): off
      {"fishing", 0.65f, false, 59.9f, false, true},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(std::string(c.state) + " at " + std::to_string(c.normalizedTime) +
                 (c.running ? ", running" : "") + ", bag " + std::to_string(c.bag) +
                 (c.before ? ", was on" : ", was off"));
    GameData::Otsayisi = c.bag;
    PlayerController::kosuyorMu = c.running;
    farmerAnim().play(c.state, c.normalizedTime);
    rodBox().setEnabled(c.before);
    // The step is tiny so that the clip does not run over a bound; a step of 0.05 s could carry
    // 0.70 to 0.75.
    fx->frames(1, 0.001f);
    EXPECT_EQ(rodBox().enabled(), c.after);
  }
}

TEST_F(FishingTest, ACatchSpawnsSixteenFishAboveTheRodAndCreditsSixEvenPastTheCapacity) {
  holdWindowOpen();
  // 59 of 60 is still below the limit, so the rod may open, and the catch then takes the bag past
  // it: 59 + 6 = 65.
  GameData::Otsayisi = 59.0f;
  // The window is opened while the rod is still away from the pond, so the move below makes the
  // one and only contact.
  fx->frames(1, 0.02f);
  ASSERT_TRUE(rodBox().enabled());
  EXPECT_EQ(activeFish("Balik") + activeFish("Balik2"), 0);

  moveTo("/rod", kPond);
  // The sixteen fish come from two pool items, nine from one and seven from the other.
  EXPECT_EQ(activeFish("Balik"), 9);
  EXPECT_EQ(activeFish("Balik2"), 7);
  EXPECT_FLOAT_EQ(GameData::Otsayisi, 65.0f);  // nothing here clamps the bag
  EXPECT_FLOAT_EQ(GameData::Levelotsayisi, 6.0f);
  EXPECT_EQ(fx->component<ParticleEffect>("/rod").playCount(), 1);
  EXPECT_FLOAT_EQ(pond().targetDepletion(), 25.0f);  // the pond counted the same contact
  for (const char* item : {"Balik", "Balik2"}) {
    for (const ObjectRef& m : pool().spawns.at(item)) {
      if (!m->activeSelf()) continue;
      // Exact equality holds because the throw only acts from the next physics step, so the fish
      // are still where they were spawned.
      EXPECT_EQ(m->transform().position(), kPond + Vec3(0.0f, 5.0f, 0.0f));
    }
  }

  // The bag is over its capacity now, so the rod stays shut.
  fx->frames(1, 0.02f);
  EXPECT_FALSE(rodBox().enabled());
  EXPECT_FLOAT_EQ(GameData::Levelotsayisi, 6.0f);
  EXPECT_TRUE(fx->engine().log().errors().empty());
}

class SmallPoolFishingTest : public FishingTest {
 protected:
  // Nine is just enough for the first item, while the second has three of the seven it needs.
  SmallPoolFishingTest() : FishingTest(9, 3) {}
};

TEST_F(SmallPoolFishingTest, AnExhaustedItemStopsTheCatchBeforeItsCredits) {
  holdWindowOpen();
  fx->frames(1, 0.02f);
  moveTo("/rod", kPond);
  EXPECT_EQ(activeFish("Balik"), 9);
  EXPECT_EQ(activeFish("Balik2"), 3);  // the fish already spawned stay
  // Both credits come after all the spawning, so a catch that stops partway adds to neither
  // counter.
  EXPECT_FLOAT_EQ(GameData::Otsayisi, 0.0f);
  EXPECT_FLOAT_EQ(GameData::Levelotsayisi, 0.0f);
  // Four fish are missing but there is one error: the first failed spawn ends the catch.
  ASSERT_EQ(fx->engine().log().errors().size(), 1u);
  EXPECT_NE(fx->engine().log().errors()[0].find("Balik2"), std::string::npos);
}

TEST_F(FishingTest, TheFourthContactClosesThePondAndItReopensAfterFortySeconds) {
  for (int contact = 1; contact <= 4; ++contact) {
    moveTo("/probe", kPond);
    EXPECT_FLOAT_EQ(pond().targetDepletion(), 25.0f * static_cast<float>(contact));
    EXPECT_EQ(pond().depleted(), contact == 4) << contact;
    EXPECT_EQ(fx->component<SphereCollider>("/pond").enabled(), contact < 4) << contact;
    // The probe has to leave before it can touch again, since staying in the pond is one contact.
    // Four visits at 25 each make 100, which closes the pond.
    moveTo("/probe", kAway);
  }
  moveTo("/probe", kPond);  // a closed pond ignores the tool
  EXPECT_FLOAT_EQ(pond().targetDepletion(), 100.0f);
  moveTo("/probe", kAway);

  // Frame time accumulates from the closing frame on; it reopens when the sum first reaches 40.
  const float dt = 1.0f / 30.0f;
  int frames = 0;
  while (pond().depleted() && frames < 3000) {
    // The sum is formed from the pond's own timer before the frame, with the same float addition,
    // so rounding cannot make the test and the pond disagree about the frame in which 40 is
    // reached.
    const float sum = pond().secondsClosed() + dt;
    fx->frames(1, dt);
    ++frames;
    EXPECT_EQ(pond().depleted(), sum < 40.0f) << "after " << sum << " s";
  }
  // 40 s at 30 frames a second is about 1200 frames, less the few spent moving the probe. The
  // loose bound shows that the pond did not reopen early, and the cap of 3000 stops the loop if it
  // never does.
  EXPECT_GT(frames, 1100);
  EXPECT_FLOAT_EQ(pond().secondsClosed(), 0.0f);
  EXPECT_FLOAT_EQ(pond().targetDepletion(), 0.0f);
  EXPECT_FLOAT_EQ(pond().shownDepletion(), 0.0f);
  EXPECT_TRUE(fx->component<SphereCollider>("/pond").enabled());
  fx->frames(1, dt);
  EXPECT_FLOAT_EQ(fx->component<MeshRenderer>("/pond").blendShapeWeight(0), 0.0f);

  moveTo("/probe", kPond);  // open again: counts from 0
  EXPECT_FLOAT_EQ(pond().targetDepletion(), 25.0f);
}

TEST_F(FishingTest, TheShownDepletionMovesFortyPercentPerFrameWhateverTheFrameTime) {
  moveTo("/probe", kPond);
  ASSERT_FLOAT_EQ(pond().targetDepletion(), 25.0f);
  // The factor comes from the fixed step, 0.02 x 20 = 0.4, so the frame times in the loop have no
  // effect. Towards a target of 25 the shown value goes 10, then 10 + 15 x 0.4 = 16, then 19.6,
  // closing 40 % of the remaining gap each frame.
  const float f = clamp01(fx->engine().time().fixedDeltaTime() * 20.0f);
  EXPECT_FLOAT_EQ(f, 0.4f);
  float expected = 25.0f * f;  // the contact's own frame already moved once
  for (float dt : {0.02f, 0.02f, 0.1f, 0.25f, 1.0f / 60.0f}) {
    EXPECT_FLOAT_EQ(pond().shownDepletion(), expected) << "dt " << dt;
    EXPECT_FLOAT_EQ(fx->component<MeshRenderer>("/pond").blendShapeWeight(0), expected);
    fx->frames(1, dt);
    expected = expected + (25.0f - expected) * f;
  }
}

TEST_F(FishingTest, AFishIsThrownAndScaledAtRandomWithinItsRanges) {
  holdWindowOpen();
  fx->frames(1, 0.02f);
  moveTo("/rod", kPond);
  int seen = 0;
  bool bothSigns[2] = {false, false};
  for (const char* item : {"Balik", "Balik2"}) {
    for (const ObjectRef& m : pool().spawns.at(item)) {
      if (!m->activeSelf()) continue;
      ++seen;
      const BalikKod& fish = *m->getComponent<BalikKod>();
      const Vec3 d = fish.throwDirection();
      EXPECT_GE(std::abs(d.x), 0.5f);
      EXPECT_LE(std::abs(d.x), 1.0f);
      EXPECT_GE(d.y, 0.7f);
      EXPECT_LE(d.y, 1.5f);
      EXPECT_GE(std::abs(d.z), 0.5f);
      EXPECT_LE(std::abs(d.z), 1.0f);
      // The size of x is at least 0.5, so it is never zero and the comparison picks a slot
      // cleanly: 0 for negative, 1 for positive.
      bothSigns[d.x > 0.0f] = true;
      EXPECT_GE(fish.scale(), 0.5f);
      EXPECT_LE(fish.scale(), 0.85f);
      EXPECT_EQ(m->transform().localScale(), Vec3(fish.scale()));
      EXPECT_GE(fish.waitTime(), 0.6f);
      EXPECT_LE(fish.waitTime(), 1.0f);
    }
  }
  EXPECT_EQ(seen, 16);
  EXPECT_TRUE(bothSigns[0] && bothSigns[1]);

  // The throw is one step's force: velocity = force * step / mass after the next step, then kept.
  fx->frames(1, 0.02f);
  // The factor is 2500 x 0.02 / 100 = 0.5, so a direction of 0.8 gives a speed of 0.4. The second
  // pass expects the same speed, which would fail if the force were applied again or if gravity
  // acted on the fish.
  for (int k = 0; k < 2; ++k) {
    for (const ObjectRef& m : pool().spawns.at("Balik")) {
      if (!m->activeSelf()) continue;
      const Vec3 v = m->getComponent<Rigidbody>()->velocity();
      const Vec3 want = m->getComponent<BalikKod>()->throwDirection() * (2500.0f * 0.02f / 100.0f);
      EXPECT_NEAR(glm::distance(v, want), 0.0f, 1e-3f);
    }
    fx->frames(1, 0.02f);
  }
}

TEST_F(FishingTest, AFishNeverDespawnsBeforeItsWaitEnds) {
  // The fish starts well within 10 of the farmer, so the distance rule is already met and only the
  // wait keeps it active.
  GameObject& fish = pool().Spawn("Balik", Vec3(0.0f, 1.0f, 0.0f));  // 1 from the farmer
  BalikKod& kod = *fish.getComponent<BalikKod>();
  const float dt = 1.0f / 60.0f;
  // 120 frames are 2 s, twice the longest wait of 1 s, so a fish that never goes home ends the
  // loop and fails below.
  for (int i = 0; i < 120 && fish.activeSelf(); ++i) {
    // The comparison is strict, unlike the pond's: a fish whose time exactly equals its wait stays
    // for one more frame.
    const float sum = kod.elapsed() + dt;
    fx->frames(1, dt);
    EXPECT_EQ(fish.activeSelf(), !(sum > kod.waitTime())) << "after " << sum << " s";
  }
  EXPECT_FALSE(fish.activeSelf());
  EXPECT_FLOAT_EQ(kod.elapsed(), 0.0f);  // the despawn restarted its timer
  EXPECT_EQ(activeFish("Balik"), 0);
}

TEST_F(FishingTest, AFishHoversSixteenAboveTheFarmerUntilItComesWithinTenOfHim) {
  // The fish flies to a point 16 above the farmer, but goes home only within 10 of the farmer
  // himself. Once it has arrived, a farmer who stays on the ground is always 6 too far away.
  GameObject& fish = pool().Spawn("Balik2", Vec3(0.0f, 0.0f, 200.0f));
  const float dt = 1.0f / 60.0f;
  fx->seconds(4.0f, dt);  // its path towards 16 above never comes within 10 of the farmer
  ASSERT_TRUE(fish.activeSelf());
  EXPECT_LT(glm::distance(fish.transform().position(), Vec3(0.0f, 16.0f, 0.0f)), 0.5f);

  GameObject& farmer = fx->find("/farmer");
  farmer.transform().setPosition(Vec3(30.0f, 0.0f, 0.0f));  // it follows him
  fx->seconds(2.0f, dt);
  ASSERT_TRUE(fish.activeSelf());
  EXPECT_LT(glm::distance(fish.transform().position(), Vec3(30.0f, 16.0f, 0.0f)), 0.5f);

  // Raising him to 8 leaves about 16 - 8 = 8 between them, under the limit of 10. The wait ended
  // long ago, so this distance alone sends the fish back.
  farmer.transform().setPosition(Vec3(30.0f, 8.0f, 0.0f));  // now 8 below it: next frame it is home
  fx->frames(1, dt);
  EXPECT_FALSE(fish.activeSelf());
  // The despawned fish keeps its last position, so the distance at which it went home can still be
  // measured.
  EXPECT_LT(glm::distance(fish.transform().position(), farmer.transform().position()), 10.0f);
  EXPECT_EQ(activeFish("Balik2"), 0);
  EXPECT_TRUE(fx->engine().log().errors().empty());
}

}  // namespace
