/*
 * Runs a benchmark level for a set number of frames and condenses the counters and the elapsed
 * time into one line of text. load() picks the level, applies the overrides and remembers the
 * engine and the level's single BurstBench. run() then times the frame loop and reads the counts
 * through that reference. The engine is held by plain pointer, so it must outlive the BenchRun
 * between the two calls.
 */
#include "game/bench/BenchRun.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <vector>

#include "engine/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/bench/BurstBench.h"

namespace otlak {

namespace {
constexpr float kFrameTime = 1.0f / 60.0f;
}

bool knownBenchScenario(const std::string& scenario) {
  return scenario == "burst" || scenario == "idle";
}

bool BenchRun::load(Engine& engine, const BenchRunDef& def, std::string& error) {
  error.clear();
  // Reset before anything can fail and set again only at the very end, so run() refuses after a
  // failed load even if an earlier one succeeded.
  engine_ = nullptr;
  def_ = def;
  const std::string level = "bench_" + def.scenario;
  try {
    engine.loadLevelNow(level);
  } catch (const std::exception& e) {
    error = "could not load level \"" + level + "\": " + e.what();
    return false;
  }
  if (def.solverIterations > 0) engine.physics().setSolverIterations(def.solverIterations);
  const std::vector<BurstBench*> benches = engine.scene().findObjectsOfType<BurstBench>();
  if (benches.size() != 1) {
    error = "level \"" + level + "\" needs exactly one BurstBench, found " +
            std::to_string(benches.size());
    return false;
  }
  BurstBench& bench = *benches.front();
  // Before the first frame, whose start() schedules the bursts.
  if (def.piecesPerBurst > 0) bench.perBurst = def.piecesPerBurst;
  // Rate to period: 20 bursts a second become an interval of 0.05 s.
  if (def.burstsPerSecond > 0)
    bench.interval = static_cast<float>(1.0 / static_cast<double>(def.burstsPerSecond));
  bench_ = Ref<BurstBench>(&bench);
  engine_ = &engine;
  return true;
}

bool BenchRun::run(std::string& line, std::string& error) {
  line.clear();
  error.clear();
  if (!engine_) {
    error = "the benchmark's level is not loaded";
    return false;
  }
  Engine& engine = *engine_;
  const BenchRunDef& def = def_;
  const std::string level = "bench_" + def.scenario;
  // Steps taken before the timed loop are subtracted later, so the line counts this run's steps
  // only.
  const std::uint64_t stepsBefore = engine.physics().stepCount();

  const auto t0 = std::chrono::steady_clock::now();
  // The same frame time is passed whatever the machine's speed, so only the wall time depends on
  // the hardware.
  for (long long i = 0; i < def.frames; ++i) engine.frame(kFrameTime);
  const auto t1 = std::chrono::steady_clock::now();

  const double wall = std::chrono::duration<double>(t1 - t0).count();
  // Resolved after the loop because the frames themselves may destroy the object.
  const BurstBench* b = bench_.get();
  if (!b) {
    error = "the BurstBench of level \"" + level + "\" was destroyed during the run";
    return false;
  }
  char text[512];
  // 6000 frames in 1.5 s give 250 us_per_frame; with no frames it prints 0 instead of dividing by
  // zero.
  std::snprintf(
      text, sizeof text,
      "RESULT scenario=%s pieces=%d areas=%d frames=%lld physics_steps=%llu sim_s=%.3f wall_s=%.6f "
      "us_per_frame=%.3f "
      "spawns=%lld returns=%lld spawn_fail=%lld max_active=%lld area_entered=%lld area_exited=%lld",
      def.scenario.c_str(), b->pieceCount(), b->areaCount(), def.frames,
      static_cast<unsigned long long>(engine.physics().stepCount() - stepsBefore),
      engine.time().time(), wall,
      def.frames > 0 ? wall * 1e6 / static_cast<double>(def.frames) : 0.0, b->spawns(),
      b->returns(), b->spawnFailures(), b->maxActive(), b->areaEntered(), b->areaExited());
  line = text;
  // A run with errors measured something else than the scenario.
  if (const std::size_t n = engine.log().errorCount(); n > 0) {
    const auto kept = engine.log().errors();
    error = std::to_string(n) +
            " error(s) during the run; the first: " + (kept.empty() ? "(not kept)" : kept.front());
    return false;
  }
  return true;
}

bool runBench(Engine& engine, const BenchRunDef& def, std::string& line, std::string& error) {
  line.clear();
  BenchRun run;
  return run.load(engine, def, error) && run.run(line, error);
}

}  // namespace otlak
