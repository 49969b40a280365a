// `otlak run` as a user runs it: exit codes, messages, the dump and a repeatable state hash.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/TestSupport.h"

namespace {

using otlak::test::runOtlak;
using Result = otlak::test::CommandResult;

// Runs the built program as a child process against small levels, input timelines and clips files
// written to a temporary folder, and judges it by its exit code, its output and the files it
// leaves. The fixture makes the folder and the environment string that points assets and stored
// data into it; tests pass that string to each run that needs those levels. Most checks are tables
// of arguments or file contents paired with a fragment of the expected message. The last test
// follows one successful run through to its dump and stored settings.
class RunCommandTest : public ::testing::Test {
 protected:
  otlak::test::TempDir dir;
  // Depends on the path of `dir`, so SetUp fills it in. Both are fresh for each test, since gtest
  // builds a new fixture object every time.
  std::string env;
  void SetUp() override {
    otlak::test::writeFile(dir / "assets/levels/tiny.json",
                           R"({"objects": [{"name": "a", "position": [1, 2, 3]}]})");
    // Valid JSON with a value of the wrong type, so the run gets past the parser and has to name
    // the place by its pointer, /objects/0/name.
    otlak::test::writeFile(dir / "assets/levels/broken.json", R"({"objects": [{"name": 5}]})");
    // Two assignments separated by a space. Without the second, runs would not keep their settings
    // inside the temporary folder.
    env = "OTLAK_ASSETS_DIR=" + (dir / "assets").string() +
          " OTLAK_DATA_DIR=" + (dir / "data").string();
  }
};

TEST_F(RunCommandTest, ExitCodesAndMessages) {
  otlak::test::writeFile(dir / "bad-timeline.json", R"({"events": [{"frame": -1, "key": "A"}]})");
  // 4294967297 is 2^32 + 1: cut to 32 bits it would become 1 and look like a valid width.
  otlak::test::writeFile(dir / "huge-screen.json",
                         R"({"screen": [4294967297, 1920], "events": []})");
  // 1e999 is well-formed JSON but lies beyond the largest double, about 1.8e308.
  otlak::test::writeFile(dir / "overflow.json",
                         R"({"events": [{"frame": 1, "pointer": "down", "x": 1e999, "y": 0}]})");
  struct Case {
    std::string args;
    int code;
    std::string fragment;
  };
  // Code 2 stands for a bad command line or input timeline, code 1 for a level that cannot be
  // loaded, and 0 for a finished run. The two long seeds sit on either side of the 64-bit limit:
  // 18446744073709551615 is 2^64-1 and is accepted, one more is refused.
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
  // EXPECT, not ASSERT, in the loop: one failing row still lets the rest run, and the arguments
  // printed tell which row it was.
  for (const auto& c : cases) {
    const Result r = runOtlak(c.args, env);
    EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.output;
    EXPECT_NE(r.output.find(c.fragment), std::string::npos) << c.args << "\n" << r.output;
  }
}

// Files the disk refuses to take: an error naming the path and the cause, exit 1.
TEST_F(RunCommandTest, AWriteTheDiskRefusesIsAnErrorWithThePathAndTheCause) {
  // On Linux /dev/full opens normally and fails each write with "No space left on device", so the
  // error arises while writing, not on opening.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string full = "cannot write /dev/full: No space left on device";
  const Result dump = runOtlak("run --level tiny --frames 2 --dump /dev/full", env);
  EXPECT_EQ(dump.code, 1) << dump.output;
  EXPECT_NE(dump.output.find("--dump: " + full), std::string::npos) << dump.output;
  // The farm's own assets: the bot plays a few seconds, then stops at the bound.
  const std::string data = "OTLAK_DATA_DIR=" + (dir / "bot").string();
  // 0.05 game minutes is 3 seconds, enough to have something to write while keeping both runs
  // short.
  for (const char* option : {"--trace", "--dump"}) {
    const Result r = runOtlak(
        std::string("autoplay --quiet --max-game-minutes 0.05 ") + option + " /dev/full", data);
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find(std::string(option) + ": " + full), std::string::npos) << r.output;
  }
  // A positive interval, so a plain test for more than zero would let it through; it is still far
  // shorter than one frame.
  const Result tooOften = runOtlak("autoplay --capture-every 1e-300", data);
  EXPECT_EQ(tooOften.code, 2) << tooOften.output;
  EXPECT_NE(tooOften.output.find("--capture-every: expected at least one frame"), std::string::npos)
      << tooOften.output;
}

// Clips files that asked for more than a phone has, or said it wrongly: each is refused whole with
// the file, the pointer and the limit, and the run goes on silently with that one error.
TEST_F(RunCommandTest, HostileClipFilesAreRefusedWithFileAndPointer) {
  // Builds a bank of `count` identical clips. Zero-padded names sort in the order they are
  // written, so c005 is the sixth clip whether the reader goes by position or by name.
  const auto clips = [](int count, const std::string& clip) {
    std::string out = R"({"sampleRate": 48000, "clips": {)";
    for (int i = 0; i < count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "c%03d", i);
      out += std::string(i ? ", " : "") + "\"" + name + "\": " + clip;
    }
    return out + "}}";
  };
  const auto layers = [](int count, const std::string& layer) {
    std::string out = R"({"length": 30, "layers": [)";
    for (int i = 0; i < count; ++i) out += (i ? ", " : "") + layer;
    return out + "]}";
  };
  struct Case {
    std::string name, json, fragment;
  };
  // The limits worked out: 30 s at 48000 Hz is 1440000 samples, so five clips hold 7200000 and the
  // sixth, c005, brings 8640000. Mixing multiplies by layers and repeats: 1440000 * 16 * 64 =
  // 1474560000. A busy clip costs 67200 * 62 = 4166400, and the fifth, c004, brings the sum to
  // 20832000. A length of 1e300 fits a double but not a float, so it meets the range check instead
  // of the number parser.
  const std::vector<Case> cases = {
      {"300 clips of 30 s",
       clips(300, R"({"length": 30, "layers": [{"wave": "noise", "decay": 30}]})"),
       "clips.json: /clips/c005: the clips up to this one hold 8640000 samples, more than the "
       "8388608 (16 MB of 16-bit sound) a bank may hold"},
      {"100 layers", clips(1, layers(100, R"({"repeat": 64, "decay": 30})")),
       "clips.json: /clips/c000/layers: 100 layers, more than the 16 a clip may have"},
      {"16 layers repeated 64 times", clips(1, layers(16, R"({"repeat": 64, "decay": 30})")),
       "clips.json: /clips/c000/layers: mixing this clip takes 1474560000 layer samples"},
      {"busy clips adding up",
       clips(
           5,
           R"({"length": 1.4, "layers": [{"repeat": 60, "decay": 1.4}, {"repeat": 2, "decay": 1.4}]})"),
       "clips.json: /clips/c004: mixing the clips up to this one takes"},
      {"wave a number", clips(1, R"({"layers": [{"wave": 5}]})"),
       "clips.json: /clips/c000/layers/0/wave: expected sine, triangle, square, saw or noise"},
      {"a megahertz of samples", R"({"sampleRate": 1000000, "clips": {}})",
       "clips.json: /sampleRate: expected a whole number of Hz from 8000 to 48000"},
      {"click a number", R"({"ui": {"click": 5}, "clips": {}})",
       "clips.json: /ui/click: expected the name of a clip"},
      {"length past a double", clips(1, R"({"length": 1e999, "layers": [{}]})"),
       "clips.json: /clips/c000/length: number out of range"},
      {"length past a float", clips(1, R"({"length": 1e300, "layers": [{}]})"),
       "clips.json: /clips/c000/length: expected a number from 0.01 to 30"},
  };
  for (const Case& c : cases) {
    // Each case overwrites the same file, so the cases must run one after another.
    otlak::test::writeFile(dir / "assets/audio/clips.json", c.json);
    const Result r = runOtlak("run --level tiny --frames 2", env);
    EXPECT_EQ(r.code, 0) << c.name << "\n" << r.output;
    EXPECT_NE(r.output.find(c.fragment), std::string::npos) << c.name << "\n" << r.output;
    // The space after the 1 keeps counts such as errors=10 from matching.
    EXPECT_NE(r.output.find("errors=1 "), std::string::npos) << c.name << "\n" << r.output;
  }
}

TEST_F(RunCommandTest, DumpHoldsTheStableFormatAndTheHashRepeats) {
  otlak::test::writeFile(dir / "t.json", R"({"screen": [1080, 1920], "events": [
    {"frame": 1, "pointer": "down", "x": 540, "y": 600}, {"frame": 3, "pointer": "up"}]})");
  // Both runs share these arguments, the dump path and the data folder, so the second starts with
  // whatever settings the first stored and must still reach the same hash.
  const std::string args = "run --level tiny --frames 10 --seed 7 --input " +
                           (dir / "t.json").string() + " --dump " + (dir / "out.json").string();
  const Result a = runOtlak(args, env);
  const Result b = runOtlak(args, env);
  ASSERT_EQ(a.code, 0) << a.output;
  // Compares everything from the hash to the end of the output. If the text is absent, substr
  // throws and the test fails.
  const auto hashOf = [](const std::string& out) { return out.substr(out.find("state-hash=")); };
  EXPECT_EQ(hashOf(a.output), hashOf(b.output));
  // Reads the second run's dump, which replaced the first's.
  const auto d = nlohmann::json::parse(otlak::test::readFile(dir / "out.json"));
  EXPECT_EQ(d["level"], "tiny");
  EXPECT_EQ(d["frame"], 10);
  ASSERT_EQ(d["objects"].size(), 1u);
  EXPECT_EQ(d["objects"][0]["path"], "/a");
  EXPECT_EQ(d["objects"][0]["position"], nlohmann::json({1.0, 2.0, 3.0}));
  EXPECT_TRUE(d["log"].is_array());
  EXPECT_TRUE(std::filesystem::exists(dir / "data/settings.db"));
}

}  // namespace
