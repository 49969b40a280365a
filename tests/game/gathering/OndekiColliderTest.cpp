// The front sensor through real trigger contacts: what raises chopping and fishing, what lowers
// them, the one-frame delay of the animation bools, and the tool collider it switches off.

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "game/gathering/OndekiCollider.h"
#include "game/state/GameData.h"
#include "tests/game/gathering/GatheringTestSupport.h"

using namespace otlak;

namespace {

const Vec3 kFront(0, 0, 2);  // inside the sensor's volume
const Vec3 kOutOfReach(0, 0, 50);

// The farmer with the sensor in front of him and the tool's hitting object high above, touching
// nothing.
const char* const kFarmerObject = R"(
  {"name": "farmer", "components": [{"type": "Rigidbody", "useGravity": false, "freezeRotation": true}],
   "children": [
    {"name": "model", "components": [{"type": "Animator", "controller": "test_farmer"}]},
    {"name": "sensor", "position": [0, 0, 2], "components": [
      {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
      {"type": "OndekiCollider", "balta": "/farmer/blade", "baltasap": "/farmer/blade", "stickman": "/farmer/model"}]},
    {"name": "blade", "tag": "Balta", "position": [0, 100, 0], "components": [{"type": "BoxCollider", "isTrigger": true}]}]})";

class OndekiColliderTest : public ::testing::Test, protected test::GatheringFixture {
 protected:
  OndekiColliderTest() {
    fx->load(R"({"objects": [)" + std::string(kFarmerObject) + R"(,
      {"name": "tuft", "tag": "Short", "position": [0, 0, 50], "components": [{"type": "BoxCollider", "isTrigger": true}]},
      {"name": "pond", "tag": "Havuz", "position": [0, 0, 60], "components": [{"type": "SphereCollider", "isTrigger": true}]},
      {"name": "other", "tag": "Player", "position": [0, 0, 70], "components": [{"type": "BoxCollider", "isTrigger": true}]}]})");
    GameData::Cantalimit = 60;
    GameData::Otsayisi = 0.0f;
    fx->frames(1);
  }
  OndekiCollider& sensor() { return fx->component<OndekiCollider>("/farmer/sensor"); }
  bool chopBool() { return fx->component<Animator>("/farmer/model").getBool("vuracakmi"); }
  bool fishBool() { return fx->component<Animator>("/farmer/model").getBool("fishing"); }
  BoxCollider& tool() { return fx->component<BoxCollider>("/farmer/blade"); }
};

TEST_F(OndekiColliderTest, FillingTheBagClearsTheFlagsAndTheAnimatorHearsNextFrame) {
  GameData::Otsayisi = 59.8f;  // not full: 59.8 < 60
  place("/tuft", kFront);
  fx->frames(1);
  EXPECT_TRUE(sensor().vuruyorMuValue());
  EXPECT_TRUE(chopBool());  // the physics steps run before the frame's update writes it
  EXPECT_EQ(sensor().hangiCiftlikValue(), 1);
  EXPECT_EQ(sensor().agac.get(), &fx->find("/tuft"));

  GameData::Otsayisi = 60.0f;  // a hit filled it
  fx->frames(1);
  EXPECT_FALSE(sensor().vuruyorMuValue());
  EXPECT_TRUE(chopBool());
  fx->frames(1);
  EXPECT_FALSE(chopBool());
  EXPECT_FALSE(fishBool());
  fx->frames(5);
  EXPECT_FALSE(sensor().vuruyorMuValue());  // a full bag never raises it again
}

TEST_F(OndekiColliderTest, RunningNeverRaisesButDoesNotLowerEither) {
  PlayerController::kosuyorMu = true;
  place("/tuft", kFront);
  fx->frames(3);
  EXPECT_FALSE(sensor().vuruyorMuValue());
  PlayerController::kosuyorMu = false;
  fx->frames(2);
  EXPECT_TRUE(chopBool());
  PlayerController::kosuyorMu = true;
  fx->frames(3);
  EXPECT_TRUE(sensor().vuruyorMuValue());
  EXPECT_TRUE(chopBool());
  tool().setEnabled(true);
  place("/tuft", kOutOfReach);  // leaving ends it, whatever the running flag
  fx->frames(1);
  EXPECT_FALSE(sensor().vuruyorMuValue());
  EXPECT_FALSE(tool().enabled());
}

TEST_F(OndekiColliderTest, ToolSwitchedOffEveryFrameWhileNotChopping) {
  tool().setEnabled(true);
  fx->frames(1);
  EXPECT_FALSE(tool().enabled());
  place("/tuft", kFront);
  fx->frames(1);
  tool().setEnabled(true);  // the axe's window opens it while chopping
  fx->frames(1);
  EXPECT_TRUE(tool().enabled());
}

TEST_F(OndekiColliderTest, TargetReturnedToThePoolDropsChoppingNextFrame) {
  place("/tuft", kFront);
  fx->frames(2);
  ASSERT_TRUE(sensor().vuruyorMuValue());
  tool().setEnabled(true);
  fx->find("/tuft").setActive(false);
  fx->frames(1);
  EXPECT_FALSE(sensor().vuruyorMuValue());
  EXPECT_FALSE(sensor().vuruyorMuBalikValue());
  EXPECT_FALSE(tool().enabled());
  fx->frames(1);
  EXPECT_FALSE(chopBool());
}

TEST_F(OndekiColliderTest, DestroyedTargetDropsBothFlags) {
  place("/tuft", kFront);
  fx->frames(2);
  ASSERT_TRUE(sensor().vuruyorMuValue());
  fx->scene().destroy(fx->find("/tuft"));
  fx->frames(2);
  EXPECT_FALSE(sensor().agac);
  EXPECT_FALSE(sensor().vuruyorMuValue());
}

TEST_F(OndekiColliderTest, DepletedPondStopsFishingWhileThePondStaysActive) {
  place("/pond", kFront);
  fx->frames(2);
  EXPECT_TRUE(sensor().vuruyorMuBalikValue());
  EXPECT_TRUE(fishBool());
  EXPECT_EQ(sensor().hangiCiftlikValue(), 2);
  fx->component<SphereCollider>("/pond").setEnabled(false);
  fx->frames(1);
  EXPECT_FALSE(sensor().vuruyorMuBalikValue());
  EXPECT_TRUE(fx->find("/pond").activeSelf());
  fx->frames(1);
  EXPECT_FALSE(fishBool());
  EXPECT_EQ(sensor().hangiCiftlikValue(), 2);  // kept
}

TEST_F(OndekiColliderTest, ARealLeaveReachesTheAnimatorInTheSameFrame) {
  place("/tuft", kFront);
  fx->frames(2);
  ASSERT_TRUE(chopBool());
  place("/tuft", kOutOfReach);
  fx->frames(1, 0.02f);  // one physics step: the leave, then the update writes the bool
  EXPECT_FALSE(chopBool());
  EXPECT_EQ(fx->component<Animator>("/farmer/model").currentStateName(), "Idle");
}

TEST_F(OndekiColliderTest, LeavingThePondSwitchesTheToolOff) {
  place("/pond", kFront);
  fx->frames(2);
  ASSERT_TRUE(sensor().vuruyorMuBalikValue());
  tool().setEnabled(true);
  place("/pond", kOutOfReach);
  fx->frames(1);
  EXPECT_FALSE(sensor().vuruyorMuBalikValue());
  EXPECT_FALSE(tool().enabled());
  EXPECT_EQ(sensor().agac.get(), &fx->find("/pond"));  // never cleared
}

TEST_F(OndekiColliderTest, OtherTagsChangeNothing) {
  place("/other", kFront);
  fx->frames(3);
  EXPECT_FALSE(sensor().vuruyorMuValue());
  EXPECT_FALSE(sensor().vuruyorMuBalikValue());
  EXPECT_EQ(sensor().hangiCiftlikValue(), 0);
  EXPECT_FALSE(sensor().agac);
}

// Targets switched off or destroyed under the sensor: the leave event the engine delivers then is
// left to the every-frame pass, so a replacement that the next physics step picks up keeps the
// farmer working without a break, and a target that is simply gone stops him one frame later.
// The parameter is the length of the frame after the swap: one physics step, or none (as one
// frame in six at 60 Hz has).
class OndekiColliderSwapTest : public ::testing::TestWithParam<float>,
                               protected test::GatheringFixture {
 protected:
  static constexpr float kStep = 0.02f;  // one physics step per frame

  struct Seen {
    bool chop, fish;
    std::string state;
    float t;
  };

  void load(const std::string& target) {
    fx->load(R"({"objects": [)" + std::string(kFarmerObject) + "," + plainAxe(20) + "," +
             test::gatheringPool() + "," + target + "]}");
    GameData::Cantalimit = 60;
    GameData::Otsayisi = 0.0f;
  }
  OndekiCollider& sensor() { return fx->component<OndekiCollider>("/farmer/sensor"); }
  Seen frame(float dt = kStep) {
    fx->frames(1, dt);
    Animator& a = fx->component<Animator>("/farmer/model");
    return {a.getBool("vuracakmi"), a.getBool("fishing"), a.currentStateName(), a.normalizedTime()};
  }
  // One axe contact: in for a frame, out for a frame.
  void hit(const std::string& path) {
    place("/axe", fx->find(path).transform().position());
    frame();
    place("/axe", Vec3(20, 0, 0));
    frame();
  }
  // Frames until gone() holds, the farmer chopping on through every one of them; the last one is
  // the frame whose scheduled call swapped the target.
  template <class Gone>
  void chopUntil(Gone gone) {
    for (int i = 0; i < 60 && !gone(); ++i) expectChoppingOn(frame());
    ASSERT_TRUE(gone());
  }
  void expectChoppingOn(const Seen& s) {
    EXPECT_TRUE(s.chop);
    EXPECT_EQ(s.state, "harvest");
    EXPECT_GT(s.t, lastT) << "the harvest animation restarted";
    lastT = s.t;
  }
  float lastT = -1.0f;
};

TEST_P(OndekiColliderSwapTest, ATallTuftSwappedForItsShortOneKeepsTheFarmerChopping) {
  load(R"({"name": "tall", "tag": "Agac", "position": [0, 0, 2], "components": [
    {"type": "BoxCollider", "isTrigger": true}, {"type": "Animator", "controller": "test_cut"}, {"type": "GrassKod"}]})");
  frame();
  expectChoppingOn(frame());
  hit("/tall");
  chopUntil([&] { return fx->scene().find("/tall") == nullptr; });
  expectChoppingOn(frame(GetParam()));
  for (int i = 0; i < 3; ++i) expectChoppingOn(frame());
  ASSERT_TRUE(sensor().agac);
  EXPECT_EQ(sensor().agac->tag(), "Short");

  // The short tuft goes back to the pool with nothing behind it: the bool falls a frame later.
  GameObject& tuft = *sensor().agac;
  hit(tuft.path());
  chopUntil([&] { return !tuft.activeSelf(); });
  const Seen after = frame(GetParam());
  EXPECT_TRUE(after.chop);
  EXPECT_FALSE(sensor().vuruyorMuValue());
  EXPECT_FALSE(frame().chop);
  EXPECT_TRUE(fx->engine().log().errors().empty());
}

TEST_P(OndekiColliderSwapTest, ATreesStageChangeKeepsTheFarmerChoppingUntilTheLastStage) {
  auto stage = [](const std::string& name, bool active) {
    return R"({"name": ")" + name + R"(", "tag": "Agac", "active": )" +
           (active ? "true" : "false") +
           R"(, "components": [{"type": "BoxCollider", "isTrigger": true)" +
           (active ? "" : R"(, "enabled": false)") +
           R"(}, {"type": "Animator", "controller": "test_cut", "enabled": false},
              {"type": "AgacKod", "agacpref": "template:test_Chip"}]})";
  };
  load(R"({"name": "tree", "position": [0, 0, 2], "children": [)" + stage("stage0", true) + "," +
       stage("stage1", false) + R"(, {"name": "stage2", "active": false}]})");
  GameObject& stage0 = fx->find("/tree/stage0");
  GameObject& stage1 = fx->find("/tree/stage1");
  frame();
  expectChoppingOn(frame());
  hit("/tree/stage0");
  chopUntil([&] { return !stage0.activeSelf(); });
  expectChoppingOn(frame(GetParam()));
  for (int i = 0; i < 3; ++i) expectChoppingOn(frame());
  EXPECT_EQ(sensor().agac.get(), &stage1);

  // The last stage carries no tag: chopping ends, one frame after the stage change.
  hit("/tree/stage1");
  chopUntil([&] { return !stage1.activeSelf(); });
  EXPECT_TRUE(frame(GetParam()).chop);
  EXPECT_FALSE(frame().chop);
  EXPECT_TRUE(fx->engine().log().errors().empty());
}

TEST_P(OndekiColliderSwapTest, ThePondClosingStopsFishingOneFrameLater) {
  load(R"({"name": "pond", "tag": "Havuz", "position": [0, 0, 2], "components": [
    {"type": "SphereCollider", "isTrigger": true}, {"type": "MeshRenderer", "mesh": "sphere"}, {"type": "HavuzKod"}]})");
  frame();
  ASSERT_TRUE(frame().fish);
  for (int i = 0; i < 3; ++i) hit("/pond");
  place("/axe", fx->find("/pond").transform().position());
  const Seen closing = frame();  // the fourth contact switches the pond's sphere off in its step
  ASSERT_FALSE(fx->component<SphereCollider>("/pond").enabled());
  EXPECT_TRUE(closing.fish);
  EXPECT_FALSE(sensor().vuruyorMuBalikValue());
  place("/axe", Vec3(20, 0, 0));
  EXPECT_FALSE(frame(GetParam()).fish);
}

INSTANTIATE_TEST_SUITE_P(FrameAfterTheSwap, OndekiColliderSwapTest,
                         ::testing::Values(0.02f, 0.005f),
                         [](const ::testing::TestParamInfo<float>& p) {
                           return p.param >= 0.02f ? std::string("OnePhysicsStep")
                                                   : std::string("NoPhysicsStep");
                         });

}  // namespace
