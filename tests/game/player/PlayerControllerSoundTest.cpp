// Which sounds the farmer's collecting, selling and running play, heard through the engine's
// recorder.

#include <gtest/gtest.h>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/Haptics.h"
#include "game/pool/KobbelPool.h"
#include "game/state/GameData.h"
#include "tests/game/player/PlayerTestSupport.h"

using namespace otlak;

namespace {

// Puts the farmer at z = -200, clear of the feed zone at x = 100 and the sell zone at x = 300, so
// no zone is entered until a test calls standAt.
class FarmerSoundTest : public ::testing::Test, protected test::FarmerFixture {
 protected:
  FarmerSoundTest() {
    test::copyClipBank(dir);
    loadLevel(farmer(R"("upgradePage": "/ui/upgrade", "slider": "/ui/slider")", "[0, 0, -200]") +
              "," + camera() + R"(,
      {"name": "sell", "tag": "SellArea", "position": [300, 0, 0],
       "components": [{"type": "BoxCollider", "isTrigger": true, "size": [10, 10, 10]}]},
      {"name": "feed1", "tag": "FeedArea1", "position": [100, 0, 0],
       "components": [{"type": "BoxCollider", "isTrigger": true, "size": [10, 10, 10]}]},
      {"name": "milkbox", "position": [100, 3, 7]},
      {"name": "ui", "children": [{"name": "upgrade", "active": false}, {"name": "slider"}]},
      {"name": "KobbelPool", "components": [{"type": "KobbelPool", "templateSpawns": [
        {"name": "Milk", "template": "template:test_Milk", "preloadAmount": 10, "reparent": true}]}]})");
    fx->frames(1, 0.02f);
  }
  RecordingAudioBackend& rec() { return *fx->engine().audio().recording(); }
  // Places the farmer directly instead of steering him, then runs steps of 0.02 s; 40 steps give a
  // zone 0.8 s to act.
  void standAt(float x, int steps) {
    fx->find("/farmer").transform().setPosition(Vec3(x, 0, 0));
    fx->frames(steps, 0.02f);
  }
};

TEST_F(FarmerSoundTest, EachBottleCollectedClinksAndEachSaleRingsAndBuzzes) {
  GameData::Hayvan1 = 0;
  // Three bottles wait at the first pen, so each sound and pulse below is expected three times.
  GameData::Sut1 = 3;
  standAt(100, 40);
  EXPECT_FLOAT_EQ(GameData::Sutsayisi, 3.0f);
  EXPECT_EQ(rec().count("milk"), 3);
  standAt(300, 40);
  EXPECT_EQ(GameData::Satilansut, 3);
  EXPECT_EQ(rec().count("coin"), 3);
  EXPECT_EQ(fx->engine().haptics().pulses(), 3);
  // The recorder's count is cumulative: still 3 means that selling added no clink.
  EXPECT_EQ(rec().count("milk"), 3);
}

TEST_F(FarmerSoundTest, FootstepsOnlyWhileRunning) {
  still(60);
  EXPECT_EQ(rec().count("step"), 0);
  // The drag is horizontal because a purely vertical one leaves kosuyorMu as it was.
  down(540, 900);
  move(900, 900);
  fx->frames(60);  // one second of running: a step every 0.26 s, the first at once
  EXPECT_TRUE(PlayerController::kosuyorMu);
  // Steps fall at 0, 0.26, 0.52 and 0.78 s; the fifth would come at 1.04 s, after the run has
  // ended.
  EXPECT_EQ(rec().count("step"), 4);
  up();
  still(60);
  EXPECT_EQ(rec().count("step"), 4);
}

}  // namespace
