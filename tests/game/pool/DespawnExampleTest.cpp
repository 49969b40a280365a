// The cut-grass pieces: launch, size and delay drawn at every spawn, homing on the farmer, and the
// return to the pool near him.

#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "game/pool/DespawnExample.h"
#include "game/pool/KobbelManager.h"
#include "support/TestSupport.h"

using namespace otlak;

namespace {

class DespawnExampleTest : public ::testing::Test {
 protected:
  // body: the piece's Rigidbody fields (level data decides how far the launch throws it).
  void load(const std::string& farmer, const std::string& body = R"("useGravity": false)") {
    test::writeFile(dir / "templates" / "test_Ot.json", R"({"name": "Ot", "components": [
      {"type": "Rigidbody", )" + body + R"(}, {"type": "BoxCollider", "size": [0.2, 0.2, 0.2]},
      {"type": "DespawnExample"}]})");
    EngineDef def;
    def.assetsDir = dir.path();
    fx = std::make_unique<test::EngineFixture>(std::move(def));
    fx->load(R"({"objects": [)" + farmer +
             R"({"name": "KobbelPool", "components": [{"type": "KobbelPool",
      "templateSpawns": [{"name": "Ot", "template": "template:test_Ot", "preloadAmount": 8, "reparent": true}]}]}]})");
    fx->frames(1);
  }
  KobbelPool& pool() { return KobbelManager::Instance(fx->scene()).KobbelPools()["KobbelPool"]; }
  test::TempDir dir;
  std::unique_ptr<test::EngineFixture> fx;
};

TEST_F(DespawnExampleTest, EachSpawnIsFlungOutSizedAndTimedAfresh) {
  load(R"({"name": "farmer", "position": [0, 0, 300]},)");
  GameObject& piece = pool().Spawn("Ot", Vec3(0, 5, 0), Vec3(10, 20, 30));
  auto& d = *piece.getComponent<DespawnExample>();
  const Vec3 s = piece.transform().localScale();
  for (int i = 0; i < 3; ++i) {
    EXPECT_GE(s[i], 0.35f);
    EXPECT_LE(s[i], 0.85f);
  }
  EXPECT_GE(d.randomtimeValue(), 0.6f);
  EXPECT_LE(d.randomtimeValue(), 1.0f);
  fx->frames(3);
  // 1500 times a y in [0.5, 1.8] over one 0.02 s step of a 1 kg body.
  const Vec3 v = piece.getComponent<Rigidbody>()->velocity();
  EXPECT_GE(v.y, 0.5f * 1500 * 0.02f - 1e-3f);
  EXPECT_LE(v.y, 1.8f * 1500 * 0.02f + 1e-3f);
  const float firstDelay = d.randomtimeValue();
  pool().Despawn("Ot", piece);
  EXPECT_EQ(d.timerValue(), 0.0f);
  pool().Spawn("Ot", Vec3(0, 5, 0));
  EXPECT_NE(d.randomtimeValue(), firstDelay);
}

TEST_F(DespawnExampleTest, HomesOnTheFarmerAndReturnsNearHim) {
  load(R"({"name": "farmer", "position": [0, 0, 300]},)", R"("useGravity": false, "drag": 5)");
  GameObject& piece = pool().Spawn("Ot", Vec3(0, 5, 0));
  auto& d = *piece.getComponent<DespawnExample>();
  while (d.timerValue() <= d.randomtimeValue()) fx->frames(1);
  // Homing: each frame a sixth of the way to 8 above the farmer (1/60 s x 10).
  const Vec3 before = piece.transform().position();
  fx->frames(1);
  const Vec3 aim(0, 8, 300);
  const Vec3 expected = before + (aim - before) * (10.0f / 60.0f);
  EXPECT_NEAR(glm::distance(piece.transform().position(), expected), 0.0f,
              2.0f);  // plus one physics step
  fx->seconds(1.0f);
  EXPECT_FALSE(piece.activeSelf());
  EXPECT_EQ(d.timerValue(), 0.0f);
  EXPECT_EQ(piece.transform().parent(), &fx->find("/Ot").transform());  // back under its item
}

TEST_F(DespawnExampleTest, AlreadyCloseWhenTheDelayPassesReturnsInTheFirstHomingFrame) {
  // A heavy piece hardly moves under the launch force, so it is still near the farmer.
  load(R"({"name": "farmer", "position": [0, 0, 0]},)", R"("useGravity": false, "mass": 1000)");
  GameObject& piece = pool().Spawn("Ot", Vec3(0, 5, 0));
  auto& d = *piece.getComponent<DespawnExample>();
  // Frame by frame: still out while the timer has not passed the delay, gone in the frame it does.
  for (;;) {
    const float next = d.timerValue() + 1.0f / 60.0f;
    fx->frames(1);
    if (next > d.randomtimeValue()) break;
    ASSERT_TRUE(piece.activeSelf());
  }
  EXPECT_FALSE(piece.activeSelf());
}

TEST_F(DespawnExampleTest, WithoutAFarmerHomingFailsWithAClearError) {
  load("");
  GameObject& piece = pool().Spawn("Ot", Vec3(0, 5, 0));
  fx->seconds(1.1f);
  ASSERT_FALSE(fx->engine().log().errors().empty());
  EXPECT_NE(fx->engine().log().errors()[0].find("/farmer"), std::string::npos);
  EXPECT_TRUE(piece.activeSelf());
}

}  // namespace
