// `otlak bench` as a user runs it: one RESULT line whose counts add up, for both scenarios, the
// same counts for the same seed, and plain errors for bad arguments.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/TestSupport.h"

namespace {

using otlak::test::CommandResult;
using otlak::test::runOtlak;

const std::vector<std::string> kKeys = {"scenario",      "pieces",     "areas",      "frames",
                                        "physics_steps", "sim_s",      "wall_s",     "us_per_frame",
                                        "spawns",        "returns",    "spawn_fail", "max_active",
                                        "area_entered",  "area_exited"};

// The RESULT line as key -> value; fails the test unless it holds exactly kKeys, in order.
std::map<std::string, std::string> parseResult(const std::string& output) {
  std::map<std::string, std::string> out;
  const auto at = output.find("RESULT ");
  EXPECT_NE(at, std::string::npos) << output;
  if (at == std::string::npos) return out;
  std::istringstream line(output.substr(at + 7, output.find('\n', at) - at - 7));
  std::vector<std::string> order;
  for (std::string tok; line >> tok;) {
    const auto eq = tok.find('=');
    EXPECT_NE(eq, std::string::npos) << tok;
    if (eq == std::string::npos) continue;
    order.push_back(tok.substr(0, eq));
    out[tok.substr(0, eq)] = tok.substr(eq + 1);
  }
  EXPECT_EQ(order, kKeys) << output;
  return out;
}

long long whole(const std::map<std::string, std::string>& r, const std::string& key) {
  const auto it = r.find(key);
  if (it == r.end()) return -1;
  std::size_t used = 0;
  const long long v = std::stoll(it->second, &used);
  EXPECT_EQ(used, it->second.size()) << key << "=" << it->second;
  return v;
}

double real(const std::map<std::string, std::string>& r, const std::string& key) {
  const auto it = r.find(key);
  return it == r.end() ? -1.0 : std::stod(it->second);
}

// Counts every run must satisfy, whatever the scenario.
void expectConsistent(const std::map<std::string, std::string>& r, long long frames) {
  EXPECT_EQ(whole(r, "frames"), frames);
  EXPECT_NEAR(real(r, "sim_s"), frames / 60.0, 1e-3);
  EXPECT_EQ(whole(r, "physics_steps"), frames * 5 / 6);  // 50 Hz under 60 Hz frames
  EXPECT_GT(real(r, "wall_s"), 0.0);
  EXPECT_NEAR(real(r, "us_per_frame"), real(r, "wall_s") * 1e6 / static_cast<double>(frames),
              0.01 * real(r, "us_per_frame") + 1e-3);
  EXPECT_LE(whole(r, "returns"), whole(r, "spawns"));
  EXPECT_LE(whole(r, "max_active"), whole(r, "pieces"));
  EXPECT_LE(whole(r, "area_exited"), whole(r, "area_entered"));
  EXPECT_GE(whole(r, "area_exited"), 0);
}

TEST(BenchCommand, BurstRunsTheScenarioAndItsCountsAddUp) {
  const CommandResult run = runOtlak("bench burst --frames 600");
  ASSERT_EQ(run.code, 0) << run.output;
  const auto r = parseResult(run.output);
  EXPECT_EQ(r.at("scenario"), "burst");
  EXPECT_EQ(whole(r, "pieces"), 400);
  EXPECT_EQ(whole(r, "areas"), 60);
  expectConsistent(r, 600);
  // 8 pieces every 0.1 s: 99 or 100 bursts in 10 s, and 400 pieces are always enough.
  EXPECT_GE(whole(r, "spawns"), 8 * 99);
  EXPECT_LE(whole(r, "spawns"), 8 * 100);
  EXPECT_EQ(whole(r, "spawns") % 8, 0);
  EXPECT_EQ(whole(r, "spawn_fail"), 0);
  EXPECT_GE(whole(r, "max_active"), 1);
  // Pieces come back after at most a second and a bit: nearly all of them are back by the end.
  EXPECT_GE(whole(r, "returns"), whole(r, "spawns") - 200);
  EXPECT_EQ(run.output.find("error"), std::string::npos) << run.output;
}

TEST(BenchCommand, IdleHasNothingToSpawn) {
  const CommandResult run = runOtlak("bench idle --frames 600");
  ASSERT_EQ(run.code, 0) << run.output;
  const auto r = parseResult(run.output);
  EXPECT_EQ(r.at("scenario"), "idle");
  EXPECT_EQ(whole(r, "pieces"), 0);
  EXPECT_EQ(whole(r, "areas"), 0);
  expectConsistent(r, 600);
  for (const char* key :
       {"spawns", "returns", "spawn_fail", "max_active", "area_entered", "area_exited"})
    EXPECT_EQ(whole(r, key), 0) << key;
}

TEST(BenchCommand, TheSameSeedCountsTheSame) {
  auto counts = [](const std::string& args) {
    const CommandResult run = runOtlak(args);
    EXPECT_EQ(run.code, 0) << run.output;
    auto r = parseResult(run.output);
    for (const char* timing : {"wall_s", "us_per_frame"}) r.erase(timing);
    return r;
  };
  const auto a = counts("bench burst --frames 300 --seed 7");
  EXPECT_EQ(a, counts("bench burst --frames 300 --seed 7"));
  EXPECT_EQ(whole(a, "spawns"), 8 * 49);  // the bursts do not depend on the seed
  // Other solver passes move the pieces differently, so somewhere the counts tell.
  const auto ten = counts("bench burst --frames 300 --seed 7 --solver-iterations 10");
  EXPECT_EQ(whole(ten, "spawns"), whole(a, "spawns"));
  EXPECT_NE(ten, a);
}

// The burst's work set from the command line: the bursts follow game time alone.
TEST(BenchCommand, PiecesAndBurstRateSetTheWork) {
  struct Case {
    std::string args;
    long long spawns;
  };
  const std::vector<Case> cases = {
      {"", 8 * 49},
      {"--pieces-per-burst 16", 16 * 49},
      {"--bursts-per-second 20", 8 * 99},  // the first burst 1/20 s after the first frame
      {"--pieces-per-burst 1 --bursts-per-second 60", 299},  // one burst a frame
  };
  for (const auto& c : cases) {
    const CommandResult run = runOtlak("bench burst --frames 300 " + c.args);
    ASSERT_EQ(run.code, 0) << c.args << "\n" << run.output;
    const auto r = parseResult(run.output);
    expectConsistent(r, 300);
    EXPECT_EQ(whole(r, "spawns"), c.spawns) << c.args;
    EXPECT_EQ(whole(r, "spawn_fail"), 0) << c.args;
  }
}

// Areas on top of the farmer: each hears the farmer's Enter, and pieces flying through add theirs.
TEST(BenchCommand, AreasCountWhatEntersThem) {
  otlak::test::TempDir dir;
  const std::filesystem::path src = OTLAK_SOURCE_ASSETS_DIR;
  for (const char* t : {"templates/bench_piece.json", "templates/bench_area.json"})
    otlak::test::writeFile(dir / "assets" / t, otlak::test::readFile(src / t));
  nlohmann::json level =
      nlohmann::json::parse(otlak::test::readFile(src / "levels/bench_burst.json"));
  for (auto& o : level["objects"])
    for (auto& c : o["components"])
      if (c["type"] == "BurstBench") c["areaRange"] = 0.5;
  otlak::test::writeFile(dir / "assets/levels/bench_burst.json", level.dump());
  const CommandResult run =
      runOtlak("bench burst --frames 120", "OTLAK_ASSETS_DIR=" + (dir / "assets").string());
  ASSERT_EQ(run.code, 0) << run.output;
  const auto r = parseResult(run.output);
  expectConsistent(r, 120);
  EXPECT_GE(whole(r, "area_entered"), 60);
}

TEST(BenchCommand, BadArgumentsAreNamed) {
  struct Case {
    std::string args;
    std::string fragment;
  };
  const std::vector<Case> cases = {
      {"bench", "scenario"},
      {"bench fly", "fly"},
      {"bench burst --frames ten", "expected a whole number"},
      {"bench idle --frames -5", "frames"},
      {"bench burst --solver-iterations 0", "solver-iterations"},
      {"bench burst --pieces-per-burst 0", "pieces-per-burst"},
      {"bench burst --pieces-per-burst 401", "pieces-per-burst"},
      {"bench burst --pieces-per-burst many", "pieces-per-burst"},
      {"bench burst --bursts-per-second 0", "bursts-per-second"},
      {"bench burst --bursts-per-second 61", "bursts-per-second"},
      {"bench burst --bursts-per-second 2.5", "bursts-per-second"},
  };
  for (const auto& c : cases) {
    const CommandResult run = runOtlak(c.args);
    EXPECT_EQ(run.code, 2) << c.args << "\n" << run.output;
    EXPECT_NE(run.output.find(c.fragment), std::string::npos) << c.args << "\n" << run.output;
    EXPECT_EQ(run.output.find("RESULT scenario"), std::string::npos) << c.args;
  }
}

// A level that cannot run the scenario fails with exit code 1 and says why.
TEST(BenchCommand, ALevelWithoutABenchFails) {
  otlak::test::TempDir dir;
  otlak::test::writeFile(dir / "assets/levels/bench_idle.json",
                         R"({"objects": [{"name": "ground"}]})");
  const CommandResult run =
      runOtlak("bench idle --frames 10", "OTLAK_ASSETS_DIR=" + (dir / "assets").string());
  EXPECT_EQ(run.code, 1) << run.output;
  EXPECT_NE(run.output.find("needs exactly one BurstBench"), std::string::npos) << run.output;
}

}  // namespace
