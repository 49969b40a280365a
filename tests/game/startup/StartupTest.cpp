/*
 * Runs the real boot level on a full engine and checks what starting the game leads to: which
 * level follows from the saved state, how the social SDK comes up or fails, and how hiding and
 * showing the game drives the time scale. The fixture builds a temporary assets directory, and
 * each test makes its own engine on it. Saved values and a replacement SDK have to be in place
 * before the boot level is loaded, because its objects act on them from their creation on.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/sdk/LocalAnalyticsSdk.h"
#include "engine/sdk/LocalSocialSdk.h"
#include "engine/sdk/Sdks.h"
#include "game/state/GameData.h"
#include "support/TestSupport.h"

namespace {

using otlak::LocalSocialSdk;
using otlak::test::EngineFixture;
using otlak::test::readFile;
using otlak::test::TempDir;
using otlak::test::writeFile;

// Assets with the real boot level and two tiny stand-ins for the farm levels.
class Startup : public ::testing::Test {
 protected:
  // Copies boot.json from the source assets, so the tests follow the real file. The two farm
  // levels hold a single marker object each, which shows which one was loaded.
  Startup() {
    writeFile(assets / "levels/boot.json",
              readFile(std::string(OTLAK_SOURCE_ASSETS_DIR) + "/levels/boot.json"));
    writeFile(assets / "levels/level1.json", R"({"objects": [{"name": "farm1"}]})");
    writeFile(assets / "levels/level2.json", R"({"objects": [{"name": "farm2"}]})");
  }
  std::unique_ptr<EngineFixture> makeEngine() {
    otlak::EngineDef def;
    def.assetsDir = assets.path();
    return std::make_unique<EngineFixture>(std::move(def));
  }
  // Looks the SDK up on each call, because a test may replace it. The reference cast throws
  // std::bad_cast if another implementation is installed.
  static LocalSocialSdk& social(EngineFixture& fx) {
    return dynamic_cast<LocalSocialSdk&>(*fx.engine().sdk().social);
  }

  TempDir assets;
};

TEST_F(Startup, BootLoadsTheLevelTheSavedStateNames) {
  struct Case {
    std::optional<int> saved;
    std::string level;
  };
  for (const Case& c : {Case{std::nullopt, "level1"}, Case{1, "level1"}, Case{2, "level2"},
                        Case{0, "boot"}, Case{3, "boot"}}) {
    SCOPED_TRACE(c.saved ? std::to_string(*c.saved) : "empty store");
    auto fx = makeEngine();
    // Goes straight to the store and before the boot level loads, since GameData reads a store
    // once and would not see a later change.
    if (c.saved) fx->engine().settings().setInt("Level", *c.saved);
    fx->engine().loadLevelNow("boot");
    fx->frames(3);
    EXPECT_EQ(fx->engine().currentLevel(), c.level);
    EXPECT_EQ(fx->engine().sdk().analytics->initializeCalls(), 1);
    if (c.level == "boot") {
      EXPECT_NE(fx->engine().scene().find("/BaslangicLevel"), nullptr);  // the boot scene stays
      // Reading *c.saved is fine here because only the cases with a saved 0 or 3 expect to stay in
      // boot. The empty store counts as level 1.
      EXPECT_TRUE(fx->engine().log().contains("saved Level is " + std::to_string(*c.saved)));
    } else {
      EXPECT_NE(fx->engine().scene().find(c.level == "level1" ? "/farm1" : "/farm2"), nullptr);
      EXPECT_TRUE(fx->engine().log().errors().empty());
    }
    EXPECT_EQ(GameData::Level, c.saved.value_or(1));
  }
}

TEST_F(Startup, SocialSdkInitialisesOnTheNextFrameAndReportsAnActivation) {
  auto fx = makeEngine();
  fx->engine().loadLevelNow("boot");
  EXPECT_EQ(social(*fx).initCalls(), 1);  // at creation
  EXPECT_FALSE(social(*fx).isInitialized());
  EXPECT_EQ(social(*fx).activations(), 0);
  fx->frames(1);
  EXPECT_TRUE(social(*fx).isInitialized());
  EXPECT_EQ(social(*fx).activations(), 1);

  // A feysbuk created later, with the SDK ready, only reports an activation.
  fx->engine().loadLevelNow("boot");
  EXPECT_EQ(social(*fx).initCalls(), 1);
  EXPECT_EQ(social(*fx).activations(), 2);
}

TEST_F(Startup, FailedInitialisationIsLoggedAndReportsNoActivation) {
  auto fx = makeEngine();
  // Swapped in before the level is loaded, because initialisation is requested as soon as the boot
  // objects are created.
  fx->engine().sdk().social = std::make_unique<LocalSocialSdk>(
      fx->engine().log(), otlak::LocalSocialSdkDef{.failInit = true});
  fx->engine().loadLevelNow("boot");
  fx->frames(3);
  EXPECT_FALSE(social(*fx).isInitialized());
  EXPECT_EQ(social(*fx).activations(), 0);
  EXPECT_TRUE(fx->engine().log().contains("Failed to initialize the social-network SDK"));
  EXPECT_EQ(fx->engine().currentLevel(), "level1");  // the game runs on without the SDK
}

TEST_F(Startup, HidingStopsGameTimeAndShowingResumesItAlsoAfterTheBootSceneIsGone) {
  auto fx = makeEngine();
  fx->engine().loadLevelNow("boot");
  fx->frames(3);
  ASSERT_EQ(fx->engine().currentLevel(), "level1");  // feysbuk's object no longer exists
  otlak::Time& time = fx->engine().time();

  social(*fx).hide();
  EXPECT_EQ(time.timeScale(), 0.0f);
  const double before = time.time();
  fx->frames(10);
  EXPECT_EQ(time.time(), before);

  time.setTimeScale(0.5f);  // showing sets exactly 1, not an earlier value
  social(*fx).show();
  EXPECT_EQ(time.timeScale(), 1.0f);
  // One frame of 0.25 s at scale 1 adds exactly 0.25. Had the scale of 0.5 been kept, it would add
  // only 0.125.
  fx->frames(1, 0.25f);
  EXPECT_DOUBLE_EQ(time.time(), before + 0.25);
}

}  // namespace
