// `otlak bench burst|idle`: the benchmark scenarios, headless with a fixed frame time, printing
// one RESULT line (game/bench/BenchRun).

#include <cstdio>
#include <memory>
#include <string>

#include "app/Commands.h"
#include "app/Session.h"
#include "engine/core/FileWrite.h"
#include "game/bench/BenchModule.h"
#include "game/bench/BenchRun.h"

namespace {

struct BenchOptions {
  otlak::BenchRunDef run;
  std::uint64_t seed = 1;
  std::string dump;
};

// Opens an engine with the benchmark module and memory settings, so no data folder is resolved and
// the empty usage text is never printed: openEngine needs it just for a bad --data-dir.
int runBench(const BenchOptions& o) {
  using namespace otlak;
  int failed = 0;
  auto engine = app::openEngine(
      app::SessionDef{
          .dataDir = std::nullopt, .seed = o.seed, .echoLog = false, .memorySettings = true},
      "", failed, {benchModule()});
  if (!engine) return failed;
  std::string line, error;
  const bool ok = otlak::runBench(*engine, o.run, line, error);
  // Printed whenever the scenario filled the line, even if it then failed. The flush puts the
  // result out before any error text that follows on stderr.
  if (!line.empty()) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  }
  if (!ok) std::fprintf(stderr, "otlak: %s\n", error.c_str());
  std::string why;
  // The dump is tried after a failed scenario too, since the state may show why. A dump that
  // cannot be written gives 1 even when the scenario passed.
  if (!o.dump.empty() && !writeWholeFile(o.dump, engine->dump().dump(1) + "\n", why)) {
    std::fprintf(stderr, "otlak: --dump: %s\n", why.c_str());
    return 1;
  }
  return ok ? 0 : 1;
}

}  // namespace

namespace otlak::app {

// CLI11 fills the options while parsing, long after this function has returned, so the callback
// holds a share of them. exitCode is captured by reference and must outlive the parse.
void addBenchCommand(CLI::App& root, int& exitCode) {
  auto opts = std::make_shared<BenchOptions>();
  CLI::App* cmd =
      root.add_subcommand("bench", "Run a benchmark scenario headless and print one RESULT line");
  cmd->add_option("scenario", opts->run.scenario,
                  "burst (400 pooled pieces, 60 trigger areas) or idle (neither)")
      ->required()
      ->check(CLI::IsMember({"burst", "idle"}));
  cmd->add_option("--frames", opts->run.frames, "Frames to run at 1/60 s (default 6000)")
      ->check(otlak::app::wholeNumber);
  cmd->add_option("--seed", opts->seed, "Random seed (default 1)")->check(otlak::app::seedNumber);
  // To compare with engines that keep Bullet's own 10 passes, or to try a trade for a level.
  cmd->add_option("--solver-iterations", opts->run.solverIterations,
                  "Contact solver passes per physics step (default 6)")
      ->check(CLI::Range(1, 1000));
  // The work of the burst, for the cost curve of bench/README.md.
  cmd->add_option("--pieces-per-burst", opts->run.piecesPerBurst,
                  "Pieces spawned by each burst (default 8, the level's)")
      ->check(CLI::Range(1, otlak::kMaxPiecesPerBurst));
  cmd->add_option("--bursts-per-second", opts->run.burstsPerSecond,
                  "Bursts per second of game time (default 10, the level's)")
      ->check(CLI::Range(1, otlak::kMaxBurstsPerSecond));
  cmd->add_option("--dump", opts->dump, "Write the final state as JSON here (the areas' places)");
  cmd->callback([opts, &exitCode] { exitCode = runBench(*opts); });
}

}  // namespace otlak::app
