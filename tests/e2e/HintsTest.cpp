// The first-run hints against a real playthrough: the bot plays level 1 from a fresh save with the
// hints shown; each hint appears when its moment comes and is learned after the player's first go
// at it, in the order a new player meets them; the progress is saved under its own keys and a
// later run shows none of them while the farmer is busy. Headless runs without --hints show and
// save nothing. The player bot, which goes only where the hints lead, finishes level 1.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Concat.h"
#include "engine/core/Log.h"
#include "engine/settings/SqliteSettingsStore.h"
#include "game/hints/FirstRunHints.h"
#include "support/TestSupport.h"

namespace otlak::test {
namespace {

std::string quoted(const std::filesystem::path& p) { return otlak::concat("'", p.string(), "'"); }

// The hint lines of a dump's log, in order.
std::vector<std::string> hintLog(const std::filesystem::path& dump) {
  const nlohmann::json d = nlohmann::json::parse(readFile(dump));
  std::vector<std::string> out;
  for (const auto& e : d.at("log"))
    if (e.at("text").get<std::string>().rfind("hint", 0) == 0)
      out.push_back(e.at("text").get<std::string>());
  return out;
}

bool activeIn(const std::filesystem::path& dump, const std::string& path) {
  const nlohmann::json d = nlohmann::json::parse(readFile(dump));
  for (const auto& o : d.at("objects"))
    if (o.at("path") == path) return o.at("active").get<bool>();
  throw std::runtime_error("no " + path + " in the dump");
}

std::ptrdiff_t indexOf(const std::vector<std::string>& lines, const std::string& line) {
  const auto it = std::find(lines.begin(), lines.end(), line);
  return it == lines.end() ? -1 : it - lines.begin();
}

TEST(FirstRunHints, ABotPlaythroughMeetsEachHintWhenDueAndRetiresItAfterItsAction) {
  TempDir dir;
  const CommandResult r = runOtlak(
      "autoplay --quiet --hints --seed 2 --until level2 --max-game-minutes 20 --data-dir " +
      quoted(dir / "data") + " --dump " + quoted(dir / "dump.json"));
  ASSERT_EQ(r.code, 0) << r.output;
  const std::vector<std::string> lines = hintLog(dir / "dump.json");

  for (int s = 0; s < FirstRunHints::kSteps; ++s) {
    const std::string name = FirstRunHints::nameOf(static_cast<FirstRunHints::Step>(s));
    SCOPED_TRACE(name);
    const std::ptrdiff_t shown = indexOf(lines, "hint: " + name),
                         retired = indexOf(lines, "hint retired: " + name);
    ASSERT_GE(retired, 0) << "the bot does everything once in level 1";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "hint retired: " + name), 1);
    if (shown >= 0) {
      EXPECT_LT(shown, retired) << "shown before it was done";
    }
  }
  // The first farm is led all the way: nothing shows once the way out is taken.
  const std::ptrdiff_t out = indexOf(lines, "hint retired: way out");
  for (auto it = lines.begin() + out; it != lines.end(); ++it)
    EXPECT_EQ(it->rfind("hint: ", 0), std::string::npos) << *it;
  // What a new player meets first, in order: the hand, then grass or a tree, then the pen.
  ASSERT_GE(lines.size(), 6u);
  EXPECT_THAT(std::vector<std::string>(lines.begin(), lines.begin() + 6),
              ::testing::ElementsAre("hint: drag", "hint retired: drag", "hint: gather",
                                     "hint retired: gather", "hint: feed", "hint retired: feed"));
  for (const char* later : {"hint: sell", "hint: way out"})
    EXPECT_GE(indexOf(lines, later), 0) << later;

  // Saved under their own keys, beside the game's values.
  {
    Log log;
    log.setEcho(false);
    auto store =
        SqliteSettingsStore::open(dir / "data" / std::string(SqliteSettingsStore::kFileName), log);
    for (int s = 0; s < FirstRunHints::kSteps; ++s)
      EXPECT_EQ(store->getInt(FirstRunHints::keyOf(static_cast<FirstRunHints::Step>(s)), 0), 1)
          << s;
  }
  // A later session with hints shows none of them before the farmer has idled for 1.5 s, and
  // then only a reminder, never the hand.
  const CommandResult again =
      runOtlak("run --quiet --hints --level level2 --frames 80 --data-dir " + quoted(dir / "data") +
               " --dump " + quoted(dir / "again.json"));
  ASSERT_EQ(again.code, 0) << again.output;
  EXPECT_EQ(hintLog(dir / "again.json"), std::vector<std::string>{});
  EXPECT_FALSE(activeIn(dir / "again.json", "/HUD/hints/hand"));
  const CommandResult idle =
      runOtlak("run --quiet --hints --level level2 --frames 150 --data-dir " +
               quoted(dir / "data") + " --dump " + quoted(dir / "idle.json"));
  ASSERT_EQ(idle.code, 0) << idle.output;
  const std::vector<std::string> reminders = hintLog(dir / "idle.json");
  ASSERT_EQ(reminders.size(), 1u);
  EXPECT_THAT(reminders.front(), ::testing::AnyOf("hint: nudge", "hint: gather"));
  EXPECT_FALSE(activeIn(dir / "idle.json", "/HUD/hints/hand"));
}

// The player bot knows only what the screen shows and goes where the hints point; on a fresh save
// it finishes level 1 in about four and a half minutes of game time (docs/balance.md).
TEST(FirstRunHints, APlayerLedByTheHintsAloneFinishesLevelOne) {
  TempDir dir;
  const CommandResult r = runOtlak(
      "autoplay --quiet --as-player --seed 4 --until level2 --max-game-minutes 6 "
      "--data-dir " +
      quoted(dir / "data"));
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_THAT(r.output, ::testing::HasSubstr("reached level2"));
  EXPECT_THAT(r.output, ::testing::HasSubstr("first pen fed in level1"));
  EXPECT_THAT(r.output, ::testing::HasSubstr("errors=0 pool-exhausted=0"));
}

TEST(FirstRunHints, HeadlessRunsShowAndSaveThemOnlyWhenAsked) {
  TempDir dir;
  const CommandResult plain =
      runOtlak("run --quiet --level level1 --frames 30 --data-dir " + quoted(dir / "plain") +
               " --dump " + quoted(dir / "plain.json"));
  ASSERT_EQ(plain.code, 0) << plain.output;
  EXPECT_EQ(hintLog(dir / "plain.json"), std::vector<std::string>{});
  EXPECT_FALSE(activeIn(dir / "plain.json", "/HUD/hints/hand"));

  const CommandResult asked =
      runOtlak("run --quiet --hints --level level1 --frames 30 --data-dir " +
               quoted(dir / "asked") + " --dump " + quoted(dir / "asked.json"));
  ASSERT_EQ(asked.code, 0) << asked.output;
  EXPECT_EQ(hintLog(dir / "asked.json"), std::vector<std::string>{"hint: drag"});
  EXPECT_TRUE(activeIn(dir / "asked.json", "/HUD/hints/hand"));
  EXPECT_FALSE(activeIn(dir / "asked.json", "/HUD/hints/edge"))
      << "a hand, not an arrow, before the first drag";
}

}  // namespace
}  // namespace otlak::test
