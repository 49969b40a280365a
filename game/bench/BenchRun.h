#pragma once
// The benchmark scenarios run on an engine: loads bench_<scenario>, runs frames at a fixed 1/60 s
// and reports the counts and the time of the frame loop as one RESULT line. Shared by
// `otlak bench` and the web build's ?bench= page, so both print the same line.

#include <cstdint>
#include <string>

namespace otlak {

class Engine;

struct BenchRunDef {
  std::string scenario;  // burst or idle
  long long frames = 6000;
  int solverIterations = 0;  // 0: the engine's default
};

// True for a scenario `runBench` knows.
bool knownBenchScenario(const std::string& scenario);

// Runs the scenario on `engine` (seeded by its maker). On success returns true with the RESULT
// line (no newline) in `line`; a run that logged errors still fills `line` and returns false with
// the first error in `error`; so does a level that cannot be loaded or has no single BurstBench
// (then `line` is empty).
bool runBench(Engine& engine, const BenchRunDef& def, std::string& line, std::string& error);

}  // namespace otlak
