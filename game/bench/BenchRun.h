#pragma once
// The benchmark scenarios run on an engine: loads bench_<scenario>, runs frames at a fixed 1/60 s
// and reports the counts and the time of the frame loop as one RESULT line. Shared by
// `otlak bench` and the web build's ?bench= page, so both print the same line.

#include <cstdint>
#include <string>

#include "engine/scene/Ref.h"

class BurstBench;

namespace otlak {

class Engine;

struct BenchRunDef {
  std::string scenario;  // burst or idle
  long long frames = 6000;
  int solverIterations = 0;  // 0: the engine's default
  // The burst's work, to see how the cost grows with it (0: the level's own, 8 and 10).
  int piecesPerBurst = 0;
  int burstsPerSecond = 0;
};

// The ranges `otlak bench` and the web page accept: at most one burst a frame (60 frames a
// second), and bursts no bigger than the pool (400 pieces).
constexpr int kMaxPiecesPerBurst = 400;
constexpr int kMaxBurstsPerSecond = 60;

// True for a scenario `runBench` knows.
bool knownBenchScenario(const std::string& scenario);

// Runs the scenario on `engine` (seeded by its maker). On success returns true with the RESULT
// line (no newline) in `line`; a run that logged errors still fills `line` and returns false with
// the first error in `error`; so does a level that cannot be loaded or has no single BurstBench
// (then `line` is empty).
bool runBench(Engine& engine, const BenchRunDef& def, std::string& line, std::string& error);

// The same run in two halves, for a caller that lets the machine settle between loading the level
// and the timed frames (the web build: the browser's optimising compiler finishes the loader's hot
// code in the background, which on one core would land in the timed frames). `runBench` is
// load() then run().
class BenchRun {
 public:
  // Loads the scenario's level; false with `error` filled when it cannot.
  bool load(Engine& engine, const BenchRunDef& def, std::string& error);
  // The timed frames and the RESULT line, as `runBench`. Only after a load() that succeeded.
  bool run(std::string& line, std::string& error);

 private:
  Engine* engine_ = nullptr;
  BenchRunDef def_;
  Ref<BurstBench> bench_;
};

}  // namespace otlak
