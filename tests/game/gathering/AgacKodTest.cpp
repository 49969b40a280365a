// Trees: counted hits per active stage, the stage switches, the dropped clone, and the full bag.

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "game/gathering/AgacKod.h"
#include "game/state/GameData.h"
#include "tests/game/gathering/GatheringTestSupport.h"

using namespace otlak;

namespace {

// Swings or places an axe against a small tree, then reads back the bag total, the active stage
// and the chips left in the scene. tree() writes the scene text; its last stage has no collider,
// so the tree can be hit no further there. load() puts the tree beside an axe and the pool and
// then resets the static bag fields, so a test that needs another bag value must set it after
// load(). Stages switch some time after a hit, so tests step the clock between the two.
std::string tree(float x) {
  auto stage = [](const std::string& name, bool active) {
    return R"({"name": ")" + name + R"(", "tag": "Agac", "active": )" +
           (active ? "true" : "false") +
           R"(, "components": [{"type": "BoxCollider", "isTrigger": true)" +
           (active ? "" : R"(, "enabled": false)") +
           R"(}, {"type": "Animator", "controller": "test_cut", "enabled": false},
              {"type": "AgacKod", "agacpref": "template:test_Chip"}]})";
  };
  return R"({"name": "tree", "position": [)" + std::to_string(x) + R"(, 0, 0], "children": [)" +
         stage("stage0", true) + "," + stage("stage1", false) +
         R"(, {"name": "stage2", "active": false}]})";
}

class AgacKodTest : public ::testing::Test, protected test::GatheringFixture {
 protected:
  void load(const std::string& axe) {
    fx->load(R"({"objects": [)" + axe + "," + test::gatheringPool() + "," + tree(0.3f) + "]}");
    GameData::Otsayisi = 0.0f;
    GameData::Cantalimit = 60;
  }
  bool active(const std::string& stage) { return fx->find("/tree/" + stage).activeSelf(); }
  std::vector<GameObject*> chips() {
    std::vector<GameObject*> out;
    for (GameObject* o : fx->scene().allObjects())
      if (o->name() == "Chip") out.push_back(o);
    return out;
  }
  // A clone lies at the axe with local Euler angles (-90, r, 0), r a whole number in [0, 180).
  static bool chipPlaced(GameObject& chip, Vec3 axe) {
    if (glm::distance(chip.transform().position(), axe) > 1e-4f) return false;
    // The yaw is random, so each whole degree is tried. The absolute value is needed because q and
    // -q are the same rotation. The limit tells neighbours apart: one degree off gives cos(0.5
    // deg) = 0.99996, which fails.
    for (int r = 0; r < 180; ++r)
      if (std::abs(glm::dot(chip.transform().localRotation(),
                            quatFromEuler(Vec3(-90.0f, float(r), 0.0f)))) > 0.99999f)
        return true;
    return false;
  }
};

TEST_F(AgacKodTest, ATreeTakesTwoCountedHitsWorthTwoPointFourWithTheAxe) {
  load(axeRig());
  // This flag starts the swing that carries the axe into the tree. The loop below gives up after 2
  // s, so a missed hit fails the expectation instead of hanging.
  fx->component<Animator>("/model").setBool("vuracakmi", true);
  while (GameData::Otsayisi == 0.0f && fx->engine().time().time() < 2.0) fx->frames(1);
  EXPECT_NEAR(GameData::Otsayisi, 1.2f, 1e-5f);  // 1 for the stage, 0.2 from the axe
  EXPECT_TRUE(fx->component<Animator>("/tree/stage0").enabled());
  fx->seconds(0.38f);
  EXPECT_TRUE(active("stage0"));
  fx->seconds(0.04f);  // 0.4 s after the hit
  EXPECT_FALSE(active("stage0"));
  EXPECT_TRUE(active("stage1"));
  // Long enough for a hit on stage1 and its switch. Later swings find no collider on stage2, so
  // the total stays at 2 x 1.2 = 2.4.
  fx->seconds(3.0f);
  EXPECT_NEAR(GameData::Otsayisi, 2.4f, 1e-5f);
  EXPECT_FALSE(active("stage1"));
  EXPECT_TRUE(active("stage2"));
  const auto c = chips();
  ASSERT_EQ(c.size(), 2u);  // one per counted hit, none removed
  for (GameObject* chip : c) EXPECT_TRUE(chipPlaced(*chip, Vec3(0.0f)));
}

TEST_F(AgacKodTest, TwoContactsOnOneStageCountTwice) {
  load(plainAxe(20));
  place("/axe", Vec3(0.0f));
  fx->frames(2);
  // Moving the axe away ends the overlap, so putting it back makes a second contact while stage0
  // is still the active stage.
  place("/axe", Vec3(20, 0, 0));
  fx->frames(2);
  place("/axe", Vec3(0.0f));
  fx->frames(2);
  EXPECT_NEAR(GameData::Otsayisi, 2.0f, 1e-6f);
  EXPECT_EQ(chips().size(), 2u);
  fx->seconds(0.5f);
  EXPECT_TRUE(active("stage1"));
  EXPECT_FALSE(active("stage0"));
}

TEST_F(AgacKodTest, FullBagAddsNothingAndAdvancesNothing) {
  load(plainAxe(20));
  GameData::Otsayisi = 60.0f;
  place("/axe", Vec3(0.0f));
  fx->seconds(1.0f);
  EXPECT_EQ(GameData::Otsayisi, 60.0f);
  EXPECT_TRUE(chips().empty());
  EXPECT_TRUE(active("stage0"));
  EXPECT_FALSE(fx->component<Animator>("/tree/stage0").enabled());
}

TEST_F(AgacKodTest, OnlyTheAxeCounts) {
  // The tree stands at 0 here, so the stick overlaps it from the start. The stick has a body and a
  // trigger but no tag, which leaves the tag as the reason nothing is counted.
  fx->load(R"({"objects": [)" + tree(0.0f) + R"(, {"name": "stick", "components": [
    {"type": "Rigidbody", "isKinematic": true, "useGravity": false}, {"type": "BoxCollider", "isTrigger": true}]}]})");
  GameData::Otsayisi = 0.0f;
  fx->seconds(1.0f);
  EXPECT_EQ(GameData::Otsayisi, 0.0f);
  EXPECT_TRUE(active("stage0"));
}

}  // namespace
