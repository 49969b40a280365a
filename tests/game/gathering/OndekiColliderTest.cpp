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
const Vec3 kAway(0, 0, 50);

class OndekiColliderTest : public ::testing::Test, protected test::GatheringFixture {
 protected:
  OndekiColliderTest() {
    fx->load(R"({"objects": [
      {"name": "farmer", "components": [{"type": "Rigidbody", "useGravity": false, "freezeRotation": true}],
       "children": [
        {"name": "model", "components": [{"type": "Animator", "controller": "test_farmer"}]},
        {"name": "sensor", "position": [0, 0, 2], "components": [
          {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
          {"type": "OndekiCollider", "balta": "/farmer/axe", "baltasap": "/farmer/axe", "stickman": "/farmer/model"}]},
        {"name": "axe", "tag": "Balta", "position": [0, 100, 0], "components": [{"type": "BoxCollider", "isTrigger": true}]}]},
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
  BoxCollider& tool() { return fx->component<BoxCollider>("/farmer/axe"); }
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
  place("/tuft", kAway);  // leaving ends it, whatever the running flag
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

TEST_F(OndekiColliderTest, LeavingThePondSwitchesTheToolOff) {
  place("/pond", kFront);
  fx->frames(2);
  ASSERT_TRUE(sensor().vuruyorMuBalikValue());
  tool().setEnabled(true);
  place("/pond", kAway);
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

}  // namespace
