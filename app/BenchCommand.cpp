// `otlak bench burst|idle`: the benchmark scenarios, headless with a fixed frame time, printing
// one RESULT line. Only the frame loop is timed; the level load and the counting are not.

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/Session.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/bench/BurstBench.h"

namespace {

struct BenchOptions {
  std::string scenario;
  long long frames = 6000;
  std::uint64_t seed = 1;
  int solverIterations = 0;  // 0: the engine's default
};

constexpr float kFrameTime = 1.0f / 60.0f;

int runBench(const BenchOptions& o) {
  using namespace otlak;
  int failed = 0;
  auto engine = app::openEngine(
      app::SessionDef{
          .dataDir = std::nullopt, .seed = o.seed, .echoLog = false, .memorySettings = true},
      "", failed);
  if (!engine) return failed;
  const std::string level = "bench_" + o.scenario;
  if (!app::loadFirstLevel(*engine, level)) return 1;
  if (o.solverIterations > 0) engine->physics().setSolverIterations(o.solverIterations);
  const std::vector<BurstBench*> benches = engine->scene().findObjectsOfType<BurstBench>();
  if (benches.size() != 1) {
    std::fprintf(stderr, "otlak: level \"%s\" needs exactly one BurstBench, found %zu\n",
                 level.c_str(), benches.size());
    return 1;
  }
  const Ref<BurstBench> bench(benches.front());
  const std::uint64_t stepsBefore = engine->physics().stepCount();

  const auto t0 = std::chrono::steady_clock::now();
  for (long long i = 0; i < o.frames; ++i) engine->frame(kFrameTime);
  const auto t1 = std::chrono::steady_clock::now();

  const double wall = std::chrono::duration<double>(t1 - t0).count();
  const BurstBench* b = bench.get();
  if (!b) {
    std::fprintf(stderr, "otlak: the BurstBench of level \"%s\" was destroyed during the run\n",
                 level.c_str());
    return 1;
  }
  std::printf(
      "RESULT scenario=%s pieces=%d areas=%d frames=%lld physics_steps=%llu sim_s=%.3f wall_s=%.6f "
      "us_per_frame=%.3f "
      "spawns=%lld returns=%lld spawn_fail=%lld max_active=%lld area_entered=%lld "
      "area_exited=%lld\n",
      o.scenario.c_str(), b->pieceCount(), b->areaCount(), o.frames,
      static_cast<unsigned long long>(engine->physics().stepCount() - stepsBefore),
      engine->time().time(), wall, o.frames > 0 ? wall * 1e6 / static_cast<double>(o.frames) : 0.0,
      b->spawns(), b->returns(), b->spawnFailures(), b->maxActive(), b->areaEntered(),
      b->areaExited());
  std::fflush(stdout);
  // A run with errors measured something else than the scenario: say what, and fail.
  if (const std::size_t n = engine->log().errorCount(); n > 0) {
    const auto kept = engine->log().errors();
    std::fprintf(stderr, "otlak: %zu error(s) during the run; the first: %s\n", n,
                 kept.empty() ? "(not kept)" : kept.front().c_str());
    return 1;
  }
  return 0;
}

}  // namespace

namespace otlak::app {

void addBenchCommand(CLI::App& root, int& exitCode) {
  auto opts = std::make_shared<BenchOptions>();
  CLI::App* cmd =
      root.add_subcommand("bench", "Run a benchmark scenario headless and print one RESULT line");
  cmd->add_option("scenario", opts->scenario,
                  "burst (400 pooled pieces, 60 trigger areas) or idle (neither)")
      ->required()
      ->check(CLI::IsMember({"burst", "idle"}));
  cmd->add_option("--frames", opts->frames, "Frames to run at 1/60 s (default 6000)")
      ->check(otlak::app::wholeNumber);
  cmd->add_option("--seed", opts->seed, "Random seed (default 1)")->check(otlak::app::seedNumber);
  // To compare with engines that keep Bullet's own 10 passes, or to try a trade for a level.
  cmd->add_option("--solver-iterations", opts->solverIterations,
                  "Contact solver passes per physics step (default 6)")
      ->check(CLI::Range(1, 1000));
  cmd->callback([opts, &exitCode] { exitCode = runBench(*opts); });
}

}  // namespace otlak::app
