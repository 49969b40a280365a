// Which sound the axe's hits play, and how often, heard through the engine's recorder; and that
// sound never changes what the game does.

#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Haptics.h"
#include "game/pool/KobbelPool.h"
#include "game/state/GameData.h"
#include "tests/game/gathering/GatheringTestSupport.h"

using namespace otlak;

namespace {

class AxeSoundTest : public ::testing::Test, protected test::GatheringFixture {
 protected:
  AxeSoundTest() { test::copyClipBank(dir); }
  void load(const std::string& tag) {
    fx->load(R"({"objects": [)" + axeRig() + "," + test::gatheringPool() + R"(,
      {"name": "target", "tag": ")" +
             tag + R"(", "position": [0.3, 0, 0], "components": [
        {"type": "BoxCollider", "isTrigger": true}, {"type": "Animator", "controller": "test_cut"}]}]})");
    GameData::Otsayisi = 0.0f;
    GameData::Cantalimit = 60;
    fx->component<Animator>("/model").setBool("vuracakmi", true);
  }
  RecordingAudioBackend& rec() { return *fx->engine().audio().recording(); }
  int pulses() { return fx->engine().haptics().pulses(); }
};

TEST_F(AxeSoundTest, ACountedHitPlaysItsSoundOnceAndBuzzesOnce) {
  struct Case {
    const char* tag;
    const char* plays;
    const char* not_;
  };
  for (const Case& c : {Case{"Short", "cut", "chop"}, Case{"Agac", "chop", "cut"}}) {
    load(c.tag);
    const int pulsesBefore = pulses();
    for (int i = 0; i < 90 && GameData::Otsayisi == 0.0f; ++i) fx->frames(1);
    ASSERT_FLOAT_EQ(GameData::Otsayisi, 0.2f) << c.tag;
    fx->frames(20);  // the same contact goes on: no second sound
    EXPECT_EQ(rec().count(c.plays), 1) << c.tag;
    EXPECT_EQ(rec().count(c.not_), 0) << c.tag;
    EXPECT_EQ(rec().plays().front().position, Vec3(0.3f, 0.0f, 0.0f)) << c.tag;
    EXPECT_EQ(pulses() - pulsesBefore, 1) << c.tag;
    rec().clear();
  }
}

TEST_F(AxeSoundTest, AFullBagPlaysNoneAndMutedHitsCountTheSame) {
  load("Short");
  GameData::Otsayisi = 60.0f;
  fx->frames(120);
  EXPECT_EQ(rec().count("cut"), 0);
  EXPECT_EQ(pulses(), 0);

  fx->engine().audio().setSoundOn(false);
  GameData::Otsayisi = 0.0f;
  for (int i = 0; i < 90 && GameData::Otsayisi == 0.0f; ++i) fx->frames(1);
  EXPECT_FLOAT_EQ(GameData::Otsayisi, 0.2f);  // the game does not hear that it is muted
  EXPECT_EQ(rec().count("cut"), 0);
  EXPECT_EQ(pulses(), 1);  // vibration has its own switch
}

}  // namespace
