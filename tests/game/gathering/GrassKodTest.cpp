// Tufts: a tall one is replaced by one short tuft from the pool, a short one goes back to the
// pool; later contacts during the delay are ignored.

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "game/gathering/GrassKod.h"
#include "game/pool/KobbelManager.h"
#include "game/state/GameData.h"
#include "tests/game/gathering/GatheringTestSupport.h"

using namespace otlak;

namespace {

class GrassKodTest : public ::testing::Test, protected test::GatheringFixture {
 protected:
  void load(int shortTufts = 4) {
    fx->load(R"({"objects": [)" + plainAxe(20) + "," + test::gatheringPool(16, shortTufts) + R"(,
      {"name": "tall", "tag": "Agac", "position": [0, 0, 0], "rotation": [0, 30, 10], "components": [
        {"type": "BoxCollider", "isTrigger": true}, {"type": "Animator", "controller": "test_cut"},
        {"type": "GrassKod"}]}]})");
  }
  void touch() {
    place("/axe", Vec3(0.0f));
    fx->frames(2);
    place("/axe", Vec3(20, 0, 0));
    fx->frames(2);
  }
  KobbelPool& pool() { return KobbelManager::Instance(fx->scene()).KobbelPools()["KobbelPool"]; }
  std::vector<GameObject*> shortsOut() {
    std::vector<GameObject*> out;
    for (const ObjectRef& m : pool().spawns.at("Short"))
      if (m->activeSelf()) out.push_back(m.get());
    return out;
  }
};

TEST_F(GrassKodTest, TallTuftCutOnceYieldsExactlyOneShortTuftInItsPlace) {
  load();
  GrassKod& tall = fx->component<GrassKod>("/tall");
  EXPECT_FALSE(fx->component<Animator>("/tall").enabled());  // off from its first enable
  touch();
  EXPECT_TRUE(tall.kesildiValue());
  touch();  // a second contact during the delay schedules nothing more
  fx->seconds(0.5f);
  EXPECT_EQ(fx->scene().find("/tall"), nullptr);  // destroyed, not pooled
  const auto shorts = shortsOut();
  ASSERT_EQ(shorts.size(), 1u);
  EXPECT_NEAR(glm::distance(shorts[0]->transform().position(), Vec3(0.0f)), 0.0f, 1e-4f);
  const Quat expected = quatFromEuler(Vec3(GrassKod::kShortTuftPitch, 30.0f, 10.0f));
  EXPECT_GT(std::abs(glm::dot(shorts[0]->transform().rotation(), expected)), 0.99999f);
  EXPECT_TRUE(fx->engine().log().errors().empty());
}

TEST_F(GrassKodTest, ShortTuftReturnsToThePoolAndComesBackUncut) {
  load();
  fx->scene().destroy(fx->find("/tall"));
  GameObject& tuft = pool().Spawn("Short", Vec3(0.0f));
  GrassKod& grass = *tuft.getComponent<GrassKod>();
  EXPECT_FALSE(tuft.getComponent<Animator>()->enabled());
  touch();
  EXPECT_TRUE(grass.kesildiValue());
  fx->seconds(0.25f);
  EXPECT_TRUE(tuft.activeSelf());
  fx->seconds(0.1f);
  EXPECT_FALSE(tuft.activeSelf());  // 0.3 s after the contact

  tuft.getComponent<Animator>()->setEnabled(true);
  GameObject& again = pool().Spawn("Short", Vec3(5, 0, 0));
  EXPECT_EQ(&again, &tuft);
  EXPECT_FALSE(grass.kesildiValue());
  EXPECT_FALSE(tuft.getComponent<Animator>()->enabled());
}

TEST_F(GrassKodTest, ShortTuftWithItsColliderOffIgnoresContacts) {
  load();
  GameObject& tuft = pool().Spawn("Short", Vec3(50, 0, 0));
  tuft.getComponent<BoxCollider>()->setEnabled(false);
  // No contact can reach it through physics; the handler's own test is what this checks.
  tuft.getComponent<GrassKod>()->onTriggerEnter(fx->component<BoxCollider>("/axe"));
  EXPECT_FALSE(tuft.getComponent<GrassKod>()->kesildiValue());
  fx->seconds(0.5f);
  EXPECT_TRUE(tuft.activeSelf());
}

TEST_F(GrassKodTest, NoFreeShortTuftLeavesTheTallOneStandingAndCut) {
  load(0);
  touch();
  fx->seconds(0.5f);
  ASSERT_NE(fx->scene().find("/tall"), nullptr);
  EXPECT_TRUE(fx->component<GrassKod>("/tall").kesildiValue());
  ASSERT_EQ(fx->engine().log().errors().size(), 1u);
  EXPECT_NE(fx->engine().log().errors()[0].find("ilkNesneGecik"), std::string::npos);
  touch();
  fx->seconds(0.5f);
  EXPECT_EQ(fx->engine().log().errors().size(), 1u);  // nothing more is scheduled
}

}  // namespace
