// Delete in a player's window or page: the first press shows "Press Delete again to wipe this
// farm" for three seconds and wipes nothing; a second press within them wipes the farm as the
// game's Delete does; a press after they ran out only asks again. The key path of the window
// (confirmWipe over the source of key presses), on the real farm with its stored settings.

#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Text.h"
#include "game/devtools/WipeConfirm.h"
#include "game/state/GameData.h"
#include "support/TestSupport.h"

namespace otlak {
namespace {

class WipeConfirm : public ::testing::Test {
 protected:
  void SetUp() override {
    fx.engine().loadLevelNow("level1");
    keys = confirmWipe(fx.engine(), fx.timeline());
    fx.engine().setInputSource(keys.get());
    GameData::Money = 70;
    GameData::Otsayisi = 12.4f;
    fx.frames(2);
  }
  void press() {
    InputTimeline::Event e;
    e.frame = fx.engine().time().frameCount();
    e.kind = InputTimeline::Event::KeyPress;
    e.key = Key::Delete;
    fx.timeline().add(e);
    fx.frames(1);
  }
  bool wiped() { return fx.engine().log().contains("Deleted"); }
  bool promptShown() {
    for (const GuiElement* l : fx.engine().gui().labels())
      if (l->text == "Press Delete again to wipe this farm") return true;
    return false;
  }
  std::string bag() { return fx.component<Text>("/HUD/topBar/bag/kupText").text; }

  test::EngineFixture fx;
  std::unique_ptr<ConfirmedKey> keys;
};

TEST_F(WipeConfirm, OnePressAsksAndWipesNothing) {
  press();
  EXPECT_TRUE(promptShown());
  EXPECT_FALSE(wiped());
  EXPECT_EQ(bag(), "12 / 60");
  EXPECT_EQ(fx.engine().settings().snapshot().count("Money"), 1u);
  fx.seconds(2.9f);
  EXPECT_TRUE(promptShown());
  fx.seconds(0.2f);
  EXPECT_FALSE(promptShown());
  EXPECT_FALSE(wiped());
}

TEST_F(WipeConfirm, TwoPressesWithinThreeSecondsWipeTheFarm) {
  press();
  fx.seconds(2.5f);
  press();
  EXPECT_TRUE(wiped());
  EXPECT_FALSE(promptShown());
  EXPECT_EQ(bag(), "0 / 60");
  const auto stored = fx.engine().settings().snapshot();
  EXPECT_EQ(stored.count("Money"), 0u);
  EXPECT_EQ(stored.count("Otsayisi"), 1u);  // written again as 0 by the wipe
}

TEST_F(WipeConfirm, APressAfterThePromptRanOutOnlyAsksAgain) {
  press();
  fx.seconds(3.2f);
  press();
  EXPECT_FALSE(wiped());
  EXPECT_TRUE(promptShown());
  press();
  EXPECT_TRUE(wiped());
}

}  // namespace
}  // namespace otlak
