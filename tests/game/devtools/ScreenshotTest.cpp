/*
 * Checks screenshot requests without taking a picture: key presses are queued on the input
 * timeline, frames are run over them, and the requests kept by the recording capture are compared.
 * Presses must be queued before their frames run. The recorder keeps its requests across level
 * loads, while the component's counter starts again.
 */
#include "game/devtools/Screenshot.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Engine.h"
#include "engine/ui/ScreenCapture.h"
#include "support/TestSupport.h"

namespace {

using otlak::InputTimeline;
using otlak::Key;
using otlak::test::EngineFixture;
using otlak::test::TempDir;

constexpr const char* kLevel =
    R"({"objects": [{"name": "dev", "components": [{"type": "Screenshot", "supersize": 2}]}]})";

void pressA(EngineFixture& fx, long long frame) {
  InputTimeline::Event e;
  // The frame is an absolute number, so a press queued after some frames have run must be counted
  // from frameCount().
  e.frame = frame;
  e.kind = InputTimeline::Event::KeyPress;
  e.key = Key::A;
  fx.timeline().add(e);
}

const std::vector<otlak::RecordingScreenCapture::Request>& requests(EngineFixture& fx) {
  // A cast to a reference throws std::bad_cast if the engine has another kind of capture, so the
  // test fails at once.
  return dynamic_cast<otlak::RecordingScreenCapture&>(fx.engine().screenCapture()).requests();
}

TEST(Screenshot, EachPressOfAAsksForTheNextNumberedPictureInTheDataFolder) {
  TempDir data;
  otlak::EngineDef def;
  def.dataDir = data.path();
  EngineFixture fx(std::move(def));
  fx.load(kLevel);
  // Frames 2 and 3 are adjacent, which checks that presses without a gap count separately.
  for (long long f : {2, 3, 9}) pressA(fx, f);
  fx.frames(12);

  const auto folder = data.path() / "screenshots";
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  ASSERT_EQ(requests(fx).size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(requests(fx)[i].fileName,
              (folder / ("screenshot" + std::to_string(i) + ".png")).string());
    EXPECT_EQ(requests(fx)[i].supersize, 2);
  }
  EXPECT_EQ(fx.component<Screenshot>("/dev").shotindex, 3);

  // The number is not saved: a new load of the level starts again at 0.
  fx.load(kLevel);
  pressA(fx, fx.engine().time().frameCount() + 1);
  fx.frames(3);
  ASSERT_EQ(requests(fx).size(), 4u);
  EXPECT_EQ(requests(fx)[3].fileName, (folder / "screenshot0.png").string());
}

TEST(Screenshot, AFolderThatCannotBeMadeIsLoggedOnceAndTheNumberStillAdvances) {
  TempDir data;
  // A plain file already holds the folder's path, so creating the directory fails.
  otlak::test::writeFile(data / "screenshots", "a file where the folder should be");
  otlak::EngineDef def;
  def.dataDir = data.path();
  EngineFixture fx(std::move(def));
  fx.load(kLevel);
  pressA(fx, 1);
  pressA(fx, 2);
  fx.frames(4);
  EXPECT_EQ(requests(fx).size(), 2u);
  EXPECT_EQ(fx.component<Screenshot>("/dev").shotindex, 2);
  EXPECT_EQ(fx.engine().log().errors().size(), 1u);
  EXPECT_TRUE(fx.engine().log().contains("cannot create the screenshot folder"));
}

}  // namespace
