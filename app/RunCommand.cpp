// `otlak run`: the same game with no window, a fixed frame time and a scripted input timeline,
// for tests, balancing and replaying bug reports.

#include <cstdio>
#include <optional>

#include "app/Commands.h"
#include "app/Session.h"
#include "engine/core/FileWrite.h"
#include "engine/input/InputTimeline.h"
#include "engine/level/LevelError.h"

namespace {

struct RunOptions {
  std::string level;
  long long frames = 0;
  double dt = 1.0 / 60.0;
  std::uint64_t seed = 1;
  std::string input;
  std::string dump;
  std::optional<std::string> dataDir;
  bool quiet = false;
  bool hints = false;                     // draw the first-run hints, as the window does
  std::string capture;                    // PNG of one frame, drawn offscreen
  std::optional<long long> captureFrame;  // after this many frames; default: the last
};

const char* kRunUsage =
    "otlak run --level NAME --frames N [--dt S] [--seed N] [--input timeline.json] [--dump "
    "out.json] "
    "[--data-dir DIR] [--hints] [--capture out.png [--capture-frame N]]";

// Checks run from cheap to costly: arguments and the timeline come before the engine, so a bad one
// returns 2 without touching the data folder. A missing renderer, a level that does not load or a
// file that cannot be written returns 1.
int runHeadless(const RunOptions& o, const otlak::app::RunDrawing& drawing) {
  using namespace otlak;
  if (!Engine::validLevelName(o.level))
    return app::badArgument(
        "--level: \"" + o.level + "\" is not a level name (letters, digits, '_' and '-')",
        kRunUsage);
  if (o.captureFrame && o.capture.empty())
    return app::badArgument("--capture-frame needs --capture out.png", kRunUsage);
  // Counts finished frames. With --frames 600 and no --capture-frame this is 600, the picture
  // after the last frame; 601 is refused below, and 0 means the loaded level before any frame has
  // run.
  const long long captureAt = o.captureFrame.value_or(o.frames);
  if (!o.capture.empty() && captureAt > o.frames)
    return app::badArgument("--capture-frame " + std::to_string(captureAt) +
                                " is after the last frame (" + std::to_string(o.frames) + ")",
                            kRunUsage);
  if (!o.capture.empty() && !drawing.captureFrame) {
    std::fprintf(stderr,
                 "otlak: --capture: this build has no renderer (install the GL packages with "
                 "tools/install-deps)\n");
    return 1;
  }
  InputTimeline timeline;
  // Without --input the timeline stays default-built and still serves as the input source further
  // down.
  if (!o.input.empty()) {
    try {
      timeline = InputTimeline::load(o.input);
    } catch (const std::exception& e) {
      return app::badArgument(std::string("--input: ") + e.what(), kRunUsage);
    }
  }
  int failed = 0;
  auto engine =
      app::openEngine(app::SessionDef{o.dataDir, o.seed, !o.quiet, false}, kRunUsage, failed);
  if (engine) engine->setOverlaysShown(o.hints);
  if (!engine) return failed;
  // Set before the level loads and before any picture, which is drawn at the engine's screen size.
  if (timeline.hasScreen()) engine->input().setScreen(timeline.screen());
  engine->setInputSource(&timeline);
  if (drawing.attach) drawing.attach(*engine);
  if (!app::loadFirstLevel(*engine, o.level)) return 1;
  // Calls the hook without a null test: it runs only when --capture was given, and that case has
  // already returned if the hook is missing.
  auto capture = [&]() -> bool {
    std::string why;
    if (drawing.captureFrame(*engine, o.capture, why)) return true;
    std::fprintf(stderr, "otlak: --capture: %s\n", why.c_str());
    return false;
  };
  // The loop compares i + 1, which starts at 1, so frame 0 needs its own test here.
  if (!o.capture.empty() && captureAt == 0 && !capture()) return 1;
  for (long long i = 0; i < o.frames; ++i) {
    engine->frame(static_cast<float>(o.dt));
    if (drawing.afterFrame) drawing.afterFrame(*engine);
    // A failed picture ends the run at once, so neither the dump nor the summary line is written.
    if (!o.capture.empty() && i + 1 == captureAt && !capture()) return 1;
  }
  // Taken once, so the file written and the hash printed describe the same state.
  const nlohmann::json d = engine->dump();
  std::string why;
  if (!o.dump.empty() && !writeWholeFile(o.dump, d.dump(1) + "\n", why)) {
    std::fprintf(stderr, "otlak: --dump: %s\n", why.c_str());
    return 1;
  }
  // Logged errors are reported in this line but leave the exit code at 0; a caller that cares has
  // to read the count.
  std::printf("level=%s frames=%lld time=%.3f errors=%zu state-hash=%s\n",
              engine->currentLevel().c_str(), static_cast<long long>(engine->time().frameCount()),
              engine->time().time(), engine->log().errorCount(), app::stateHash(d).c_str());
  return 0;
}

}  // namespace

namespace otlak::app {

// The callback keeps a share of the options and its own copy of the hooks, as both are used after
// this function has returned.
void addRunCommand(CLI::App& root, int& exitCode, const RunDrawing& drawing) {
  auto opts = std::make_shared<RunOptions>();
  CLI::App* cmd = root.add_subcommand("run", "Play a level headless with a fixed frame time");
  cmd->add_option("--level", opts->level, "Level to load (assets/levels/NAME.json)")->required();
  cmd->add_option("--frames", opts->frames, "Frames to run")
      ->required()
      ->check(otlak::app::wholeNumber);
  // Both checks are needed: the range refuses 0 or 2 but would let nan through, which finiteNumber
  // stops.
  cmd->add_option("--dt", opts->dt, "Frame time in seconds (default 1/60)")
      ->check(otlak::app::finiteNumber)
      ->check(CLI::Range(1e-6, 1.0));
  cmd->add_option("--seed", opts->seed, "Random seed (default 1)")->check(otlak::app::seedNumber);
  cmd->add_option("--input", opts->input, "Input timeline JSON");
  cmd->add_option("--dump", opts->dump, "Write the final state as JSON here");
  cmd->add_option("--data-dir", opts->dataDir, "Folder for saved settings and screenshots");
  cmd->add_flag("--quiet", opts->quiet, "Do not echo the log to stderr");
  cmd->add_flag("--hints", opts->hints,
                "Show the first-run hints and keep their progress, as the window does");
  cmd->add_option("--capture", opts->capture, "Draw one frame offscreen and write it to this PNG");
  // Bound to an optional so that an explicit 0 stays distinct from no flag at all, which means the
  // last frame.
  cmd->add_option("--capture-frame", opts->captureFrame,
                  "Frame to draw for --capture (default: the last)")
      ->check(otlak::app::wholeNumber);
  cmd->callback([opts, drawing, &exitCode] { exitCode = runHeadless(*opts, drawing); });
}

}  // namespace otlak::app
