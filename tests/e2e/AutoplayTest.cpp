// `otlak autoplay` plays the real farms through the finger: level 1 to level 2 and back, a run
// killed at any moment continues from a consistent save, and broken levels are reported with the
// component, the object path and what was wrong.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/core/Concat.h"
#include "support/TestSupport.h"
#include "tests/e2e/AutoplaySupport.h"

namespace otlak::test::autoplay {
namespace {

using ::testing::HasSubstr;

std::string quoted(const std::filesystem::path& p) { return otlak::concat("'", p.string(), "'"); }

// Level 1 from a fresh save until level 2 is loaded; the trace goes to `trace`.
CommandResult playLevelOne(const std::filesystem::path& data, const std::filesystem::path& trace,
                           int seed) {
  return runOtlak("autoplay --quiet --seed " + std::to_string(seed) +
                  " --until level2 --max-game-minutes 20 --data-dir " + quoted(data) + " --trace " +
                  quoted(trace));
}

// Game seconds from the first traced frame of `level` to the first with milk sold there, or -1.
double firstSaleSeconds(const std::vector<TraceLine>& trace, const std::string& level) {
  long long loaded = -1;
  for (const TraceLine& line : trace) {
    if (line.level != level) continue;
    if (loaded < 0) loaded = line.frame;
    if (line.values[savedIndex("Satilansut")] >= 1.0f)
      return static_cast<double>(line.frame - loaded) / 60.0;
  }
  return -1.0;
}

// The first reward comes early on both farms: a slow start is a balance regression. The bound is
// generous (the bot sells within about two to three minutes); the exact times are in
// docs/balance.md.
constexpr double kFirstSaleBound = 300.0;

TEST(AutoplayLevels, LevelOneIsFinishedCleanlyAndMoneyAndCapacityCarryOver) {
  TempDir dir;
  const CommandResult r = playLevelOne(dir / "data", dir / "trace", 3);
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_THAT(r.output, HasSubstr("reached level2"));
  EXPECT_THAT(r.output, HasSubstr("errors=0 pool-exhausted=0"));

  const auto saved = savedValues(dir / "data");
  EXPECT_EQ(saved[savedIndex("Level")], 2.0f);
  const auto trace = readTrace(dir / "trace");
  ASSERT_GT(trace.size(), 100u);
  EXPECT_EQ(trace.back().level, "level2");
  const double firstSale = firstSaleSeconds(trace, "level1");
  EXPECT_GE(firstSale, 0.0);
  EXPECT_LE(firstSale, kFirstSaleBound);
  EXPECT_THAT(r.output, HasSubstr("first pen fed in level1"));

  // The last frame still on level 1's books against the first frame of level 2.
  const int level = savedIndex("Level");
  std::size_t before = 0;
  for (std::size_t i = 0; i < trace.size(); ++i)
    if (trace[i].values[level] == 1.0f) before = i;
  const TraceLine& last = trace[before];
  const TraceLine& first = trace.back();
  EXPECT_GE(last.values[savedIndex("Satilansut")], 100.0f) << "the way out opens at 100 sold";
  for (const char* kept : {"Money", "Cantalimit", "Cantafiyat", "Tirpanfiyat", "Tirpanpower"})
    EXPECT_EQ(first.values[savedIndex(kept)], last.values[savedIndex(kept)]) << kept;
  EXPECT_GT(first.values[savedIndex("Cantalimit")], 60.0f) << "the bot bought a bigger bag";
  for (const char* reset :
       {"Satilansut", "Levelmoney", "Otsayisi", "Sutsayisi", "Sut1", "Task1mevcut", "Odul1alindi"})
    EXPECT_EQ(first.values[savedIndex(reset)], 0.0f) << reset;
  EXPECT_EQ(first.values[savedIndex("Hayvan1")], 100.0f);
  EXPECT_EQ(first.values[savedIndex("Mevcuttasksayisi")], 3.0f);
  // The save on disk is what the game held at the end.
  for (int i = 0; i < kSavedValues; ++i)
    EXPECT_EQ(saved[static_cast<std::size_t>(i)], first.values[static_cast<std::size_t>(i)]) << i;
}

TEST(AutoplayLevels, LevelTwoLeadsBackToLevelOneInTheNextProcess) {
  TempDir dir;
  const CommandResult one = playLevelOne(dir / "data", dir / "one.trace", 5);
  ASSERT_EQ(one.code, 0) << one.output;
  const float money = savedValues(dir / "data")[savedIndex("Money")];

  const CommandResult two =
      runOtlak("autoplay --quiet --seed 6 --until level1-again --max-game-minutes 30 --data-dir " +
               quoted(dir / "data") + " --trace " + quoted(dir / "two.trace"));
  ASSERT_EQ(two.code, 0) << two.output;
  EXPECT_THAT(two.output, HasSubstr("level2 loaded"));
  EXPECT_THAT(two.output, HasSubstr("reached level1"));
  EXPECT_THAT(two.output, HasSubstr("errors=0 pool-exhausted=0"));
  const auto trace = readTrace(dir / "two.trace");
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.front().values[savedIndex("Money")], money)
      << "the new process starts from the saved money";
  EXPECT_EQ(trace.back().level, "level1");
  const double firstSale = firstSaleSeconds(trace, "level2");
  EXPECT_GE(firstSale, 0.0);
  EXPECT_LE(firstSale, kFirstSaleBound);
  EXPECT_EQ(savedValues(dir / "data")[savedIndex("Level")], 1.0f);
}

TEST(AutoplayKill, ARunKilledAtAnyMomentRestartsFromAConsistentSave) {
  TempDir dir;
  const CommandResult ref = playLevelOne(dir / "ref", dir / "ref.trace", 7);
  ASSERT_EQ(ref.code, 0) << ref.output;
  const auto reference = readTrace(dir / "ref.trace");
  ASSERT_GT(reference.size(), 3000u);

  // The save commits at most every 0.25 s of game time: 15 frames at 60 per second.
  constexpr long long kCommitFrames = 15;
  // The WAL is copied into settings.db itself at least every 30 s of play: 1800 frames.
  constexpr long long kCheckpointFrames = 1800;
  std::mt19937 rng(2024);
  std::uniform_int_distribution<long long> when(300,
                                                static_cast<long long>(reference.size()) - 300);
  for (int round = 0; round < 3; ++round) {
    const long long killAt = when(rng);
    const auto data = dir / ("run" + std::to_string(round));
    TracedChild child(
        {"autoplay", "--quiet", "--seed", "7", "--until", "level2", "--data-dir", data.string()});
    ASSERT_TRUE(child.readUntil(killAt)) << "the run ended before frame " << killAt;
    child.kill();
    ASSERT_TRUE(child.killedBySignal());
    const long long last = child.lines().back().frame;
    // Before anything opens the save (closing it copies the -wal file in).
    const auto mainOnly = dir / ("main" + std::to_string(round));
    std::filesystem::create_directories(mainOnly);
    std::filesystem::copy_file(data / "settings.db", mainOnly / "settings.db");
    for (const TraceLine& t : child.lines())  // the same seed plays the same game
      ASSERT_EQ(t.values, reference[static_cast<std::size_t>(t.frame)].values)
          << "frame " << t.frame;

    // The file holds exactly the state of one frame, and one of the last few.
    const auto saved = savedValues(data);
    long long match = -1;
    for (long long f = std::max(0LL, last - kCommitFrames - 1); f <= last + 1; ++f)
      if (reference[static_cast<std::size_t>(f)].values == saved) match = f;
    ASSERT_GE(match, 0) << "killed after frame " << last
                        << ": the save is torn or older than the commit interval";

    // settings.db alone (a lost or zeroed -wal, a backup that copies only it) is one frame's
    // state too, at most the checkpoint interval behind.
    const auto kept = savedValues(mainOnly);
    long long keptFrame = -1;
    for (long long f = std::max(0LL, last - kCheckpointFrames - kCommitFrames - 1); f <= last + 1;
         ++f)
      if (reference[static_cast<std::size_t>(f)].values == kept) keptFrame = f;
    ASSERT_GE(keptFrame, 0) << "killed after frame " << last
                            << ": settings.db alone is torn or older than the checkpoint interval";
    RecordProperty("main_file_lag_frames_" + std::to_string(round),
                   std::to_string(last - keptFrame));

    // A new process goes on from there and finishes the level.
    const CommandResult again =
        runOtlak("autoplay --quiet --seed 8 --until level2 --max-game-minutes 20 --data-dir " +
                 quoted(data) + " --trace " + quoted(data / "again.trace"));
    ASSERT_EQ(again.code, 0) << "killed at frame " << last << ":\n" << again.output;
    EXPECT_EQ(readTrace(data / "again.trace").front().values, saved);
  }
}

// Broken copies of level 1 in a folder of their own.
class AutoplayErrors : public ::testing::Test {
 protected:
  TempDir dir;
  void SetUp() override {
    std::filesystem::copy(Engine::findAssetsDir(), dir / "assets",
                          std::filesystem::copy_options::recursive);
  }
  nlohmann::json& object(nlohmann::json& level, const std::string& name) {
    for (auto& o : level["objects"])
      if (o.value("name", "") == name) return o;
    throw std::runtime_error("level1 has no object " + name);
  }
  CommandResult play(const nlohmann::json& level1, double minutes) {
    std::ofstream(dir / "assets/levels/level1.json") << level1.dump(1);
    return runOtlak("autoplay --quiet --max-game-minutes " + std::to_string(minutes) +
                        " --data-dir " + quoted(dir / "data"),
                    "OTLAK_ASSETS_DIR=" + quoted(dir / "assets"));
  }
  nlohmann::json level1() {
    return nlohmann::json::parse(readFile(dir / "assets/levels/level1.json"));
  }
};

TEST_F(AutoplayErrors, AReferenceToNothingStopsTheLoadWithFileAndPointer) {
  auto level = level1();
  object(level, "GameManager")["components"][0]["kupText"] = "/HUD/topBar/bag/nope";
  const CommandResult r = play(level, 1);
  EXPECT_EQ(r.code, 1);
  EXPECT_THAT(r.output, HasSubstr("could not load level \"level1\""));
  EXPECT_THAT(r.output, HasSubstr("level1.json: /objects/"));
  EXPECT_THAT(r.output, HasSubstr("/kupText: no object at path \"/HUD/topBar/bag/nope\""));
  EXPECT_THAT(r.output, HasSubstr("failed: no farm was loaded"));
}

TEST_F(AutoplayErrors, APoolItemThatRunsOutIsReportedByTheSpawningComponent) {
  auto level = level1();
  for (auto& item : object(level, "KobbelPool")["components"][0]["templateSpawns"])
    if (item["name"] == "Ot") item["preloadAmount"] = 4;
  const CommandResult r = play(level, 1.5);
  EXPECT_EQ(r.code, 1);
  EXPECT_THAT(r.output, HasSubstr("BaltaKod.onTriggerEnter on /farmer/axeHit: item \"Ot\" of pool "
                                  "\"KobbelPool\" has no free member"));
  EXPECT_THAT(r.output, ::testing::Not(HasSubstr("pool-exhausted=0")));
}

TEST_F(AutoplayErrors, AnObjectFoundByPathThatIsMissingIsReportedWithTheSeeker) {
  auto level = level1();
  auto& objs = level["objects"];
  for (auto it = objs.begin(); it != objs.end(); ++it)
    if (it->value("name", "") == "sellcar") {
      objs.erase(it);
      break;
    }
  const CommandResult r = play(level, 4);
  EXPECT_EQ(r.code, 1);
  EXPECT_THAT(
      r.output,
      HasSubstr("MilkBottleScript.start on /Milk_0: the milk bottle found no \"/sellcar\""));
}

}  // namespace
}  // namespace otlak::test::autoplay
