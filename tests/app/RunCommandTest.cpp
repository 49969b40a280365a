// `otlak run` as a user runs it: exit codes, messages, the dump and a repeatable state hash.

#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "support/TestSupport.h"

namespace {

using otlak::test::runOtlak;
using Result = otlak::test::CommandResult;

// Gives each test a folder with one level that loads and one that does not. Every run must be
// passed env, which points the binary's assets and data at that folder.
class RunCommandTest : public ::testing::Test {
 protected:
  otlak::test::TempDir dir;
  std::string env;
  void SetUp() override {
    otlak::test::writeFile(dir / "assets/levels/tiny.json",
                           R"({"objects": [{"name": "a", "position": [1, 2, 3]}]})");
    // This is well-formed JSON with a number where a string belongs, so the refusal has to come
    // from the level's own type checks, with the path to the bad value.
    otlak::test::writeFile(dir / "assets/levels/broken.json", R"({"objects": [{"name": 5}]})");
    env = "OTLAK_ASSETS_DIR=" + (dir / "assets").string() +
          " OTLAK_DATA_DIR=" + (dir / "data").string();
  }
};

TEST_F(RunCommandTest, ExitCodesAndMessages) {
  otlak::test::writeFile(dir / "bad-timeline.json", R"({"events": [{"frame": -1, "key": "A"}]})");
  // 4294967297 is 2^32 + 1, which would become a believable width of 1 if cut to 32 bits, so the
  // range has to be checked before narrowing.
  otlak::test::writeFile(dir / "huge-screen.json",
                         R"({"screen": [4294967297, 1920], "events": []})");
  // 1e999 is well-formed JSON but beyond the largest double, about 1.8e308, so it has to be
  // refused as a number out of range.
  otlak::test::writeFile(dir / "overflow.json",
                         R"({"events": [{"frame": 1, "pointer": "down", "x": 1e999, "y": 0}]})");
  struct Case {
    std::string args;
    int code;
    std::string fragment;
  };
  // Code 2 stands for bad arguments or a bad input timeline, 1 for a level that cannot be loaded,
  // 0 for a finished run. The long seeds sit on either side of the unsigned 64-bit limit:
  // 18446744073709551615 is the largest value and must run, one more must be refused.
  const std::vector<Case> cases = {
      {"run --level tiny --frames 5", 0, "state-hash="},
      {"run --level tiny", 2, "--frames is required"},
      {"run --level tiny --frames ten", 2, "expected a whole number of 0 or more"},
      {"run --level ../tiny --frames 1", 2, "is not a level name"},
      {"run --level nosuch --frames 1", 1, "no such level file"},
      {"run --level broken --frames 1", 1, "broken.json: /objects/0/name: expected a string"},
      {"run --level tiny --frames 1 --input " + (dir / "missing.json").string(), 2,
       "no such input timeline file"},
      {"run --level tiny --frames 1 --input " + (dir / "bad-timeline.json").string(), 2,
       "/events/0/frame: expected a frame number of 0 or more"},
      {"run --level tiny --frames 1 --dt 0", 2, "--dt"},
      // Numbers that used to slip through: nan passes every range comparison, -1 wrapped to 2^64-1.
      {"run --level tiny --frames 1 --dt nan", 2, "--dt"},
      {"run --level tiny --frames 1 --dt inf", 2, "--dt"},
      {"run --level tiny --frames 1 --seed -1", 2, "--seed"},
      {"run --level tiny --frames 1 --seed 18446744073709551616", 2, "--seed"},
      {"run --level tiny --frames 1 --seed 18446744073709551615", 0, "state-hash="},
      {"run --level tiny --frames 1 --input " + dir.path().string(), 2,
       dir.path().string() + ": /: is a folder"},
      {"run --level tiny --frames 1 --input " + (dir / "huge-screen.json").string(), 2,
       "huge-screen.json: /screen: expected [width, height] in whole pixels"},
      {"run --level tiny --frames 1 --input " + (dir / "overflow.json").string(), 2,
       "overflow.json: /events/0/x: number out of range"},
      {"autoplay --max-game-minutes inf", 2, "--max-game-minutes"},
      {"bench idle --seed 99999999999999999999", 2, "--seed"},
      {"fly", 2, "fly"},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the printed
  // arguments tell which row failed.
  for (const auto& c : cases) {
    const Result r = runOtlak(c.args, env);
    EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.fragment), std::string::npos) << c.args << "\n" << r.output;
  }
}

// Both runs share one data folder, so whatever the first saves there is present for the second and
// must not change the hash.
TEST_F(RunCommandTest, DumpHoldsTheStableFormatAndTheHashRepeats) {
  otlak::test::writeFile(dir / "t.json", R"({"screen": [1080, 1920], "events": [
    {"frame": 1, "pointer": "down", "x": 540, "y": 600}, {"frame": 3, "pointer": "up"}]})");
  const std::string args = "run --level tiny --frames 10 --seed 7 --input " +
                           (dir / "t.json").string() + " --dump " + (dir / "out.json").string();
  const Result a = runOtlak(args, env);
  const Result b = runOtlak(args, env);
  ASSERT_EQ(a.code, 0) << a.output;
  // Compares everything from the marker to the end of the output, so text printed after the hash
  // must repeat too. Without the marker, substr throws and the test fails.
  const auto hashOf = [](const std::string& out) { return out.substr(out.find("state-hash=")); };
  EXPECT_EQ(hashOf(a.output), hashOf(b.output));
  const auto d = nlohmann::json::parse(otlak::test::readFile(dir / "out.json"));
  EXPECT_EQ(d["level"], "tiny");
  EXPECT_EQ(d["frame"], 10);
  ASSERT_EQ(d["objects"].size(), 1u);
  EXPECT_EQ(d["objects"][0]["path"], "/a");
  EXPECT_EQ(d["objects"][0]["position"], nlohmann::json({1.0, 2.0, 3.0}));
  EXPECT_TRUE(d["log"].is_array());
  // The settings file appearing here shows that the run used the data folder given in env.
  EXPECT_TRUE(std::filesystem::exists(dir / "data/settings.db"));
}

}  // namespace
