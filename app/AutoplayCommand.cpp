// `otlak autoplay`: a bot plays the farm headless through the finger alone (drags, standing still,
// taps on buttons), from the boot level on, until it has entered the goal level through a way out
// or a bound of game time passes. One progress line per game minute, then a summary. With
// --as-player the player bot plays instead: it knows only the screen and follows the hints.
// Exit 0: goal reached with a clean log; 1: the bound passed first, no farm loaded, errors were
// logged, or the dump, the trace or a picture could not be written, with the reason; 2: bad
// arguments.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/Commands.h"
#include "app/Session.h"
#include "app/autoplay/AutoplayRun.h"
#include "app/autoplay/BotInput.h"
#include "engine/Engine.h"
#include "engine/core/FileWrite.h"
#include "engine/core/Log.h"

namespace {

struct AutoplayOptions {
  std::optional<std::string> dataDir;
  std::uint64_t seed = 1;
  std::string until = "level2";
  double maxGameMinutes = 40.0;
  std::string dump;
  std::string trace;
  bool quiet = false;
  bool hints = false;     // show the first-run hints while the bot plays
  bool asPlayer = false;  // the player bot: knows only the screen, follows the hints
  bool verbose = false;
  std::string captureDir;      // pictures of the play, drawn offscreen
  double captureEvery = 60.0;  // game seconds between two pictures
};

constexpr double kFrameSeconds = 1.0 / 60.0;  // the headless frame; --capture-every's least
constexpr int kMaxCaptures = 1000;            // pictures per run (about 2 MB each at most)

const char* kAutoplayUsage =
    "otlak autoplay [--data-dir DIR] [--seed N] [--until level2|level1-again] [--max-game-minutes "
    "M] "
    "[--dump FILE] [--trace FILE] [--quiet] [--verbose] [--hints] [--as-player] [--capture-dir DIR "
    "[--capture-every S]]";

int runAutoplay(const AutoplayOptions& o, const otlak::app::RunDrawing& drawing) {
  using namespace otlak;
  if (o.until != "level2" && o.until != "level1-again")
    return app::badArgument("--until: expected level2 or level1-again, found \"" + o.until + "\"",
                            kAutoplayUsage);
  if (!(o.maxGameMinutes > 0.0))
    return app::badArgument("--max-game-minutes: expected a number above 0", kAutoplayUsage);
  if (!(o.captureEvery >= kFrameSeconds * 0.999))  // 0.0167 is one frame too
    return app::badArgument("--capture-every: expected at least one frame (1/60 s), found " +
                                std::to_string(o.captureEvery),
                            kAutoplayUsage);
  if (!o.captureDir.empty() && !drawing.captureFrame) {
    std::fprintf(stderr, "otlak: --capture-dir: this build has no renderer\n");
    return 1;
  }
  int failed = 0;
  auto engine =
      app::openEngine(app::SessionDef{o.dataDir, o.seed, !o.quiet, false}, kAutoplayUsage, failed);
  if (!engine) return failed;
  engine->setOverlaysShown(o.hints || o.asPlayer);
  CheckedFile trace;
  std::string traceError;
  if (!o.trace.empty() && !trace.open(o.trace, traceError))
    return app::badArgument("--trace: " + traceError, kAutoplayUsage);

  autoplay::BotInput finger(Screen{});
  engine->input().setScreen(finger.screen());
  engine->setInputSource(&finger);
  if (!o.captureDir.empty() && drawing.attach) drawing.attach(*engine);
  if (!app::loadFirstLevel(*engine, "boot")) return 1;

  std::string captureFailed;
  int captured = 0;
  autoplay::RunDef def;
  def.target = o.until == "level2" ? "level2" : "level1";
  def.boundSeconds = o.maxGameMinutes * 60.0;
  def.trace = trace.get();
  def.bot.seed = o.seed;
  def.bot.verbose = o.verbose;
  def.asPlayer = o.asPlayer;
  if (!o.captureDir.empty()) {
    def.afterFrame = [&, next = o.captureEvery](long long frame, double now) mutable {
      if (now < next || !captureFailed.empty() || captured == kMaxCaptures) return;
      next += o.captureEvery;
      std::string why;
      const std::string png = o.captureDir + "/autoplay-" + std::to_string(frame) + ".png";
      if (!drawing.captureFrame(*engine, png, why)) {
        captureFailed = why;  // a full disk fails every later picture too
        std::fprintf(stderr, "otlak: --capture-dir: %s; no more pictures\n", why.c_str());
      } else if (++captured == kMaxCaptures) {
        std::fprintf(stderr,
                     "otlak: --capture-dir: %d pictures written, the most one run writes; no "
                     "more pictures (a larger --capture-every spreads them out)\n",
                     kMaxCaptures);
      }
    };
  }
  autoplay::AutoplayRun play(*engine, finger, def);
  play.run();

  std::string reason = play.stopped();
  auto also = [&reason](const std::string& why) { reason += (reason.empty() ? "" : "; ") + why; };
  if (!captureFailed.empty()) also("--capture-dir: " + captureFailed);
  if (const std::string why = trace.close(); !why.empty())
    also("--trace: cannot write " + o.trace + ": " + why);
  std::string why;
  if (!o.dump.empty() && !writeWholeFile(o.dump, engine->dump().dump(1) + "\n", why))
    also("--dump: " + why);
  play.printSummary();
  const Log& log = engine->log();
  if (log.errorCount() > 0) {
    const auto errors = log.errors();
    also(std::to_string(log.errorCount()) +
         " error(s) in the log, the first: " + (errors.empty() ? "?" : errors.front()));
  }
  if (!reason.empty()) {
    std::printf("autoplay: failed: %s\n", reason.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

namespace otlak::app {

void addAutoplayCommand(CLI::App& root, int& exitCode, const RunDrawing& drawing) {
  auto opts = std::make_shared<AutoplayOptions>();
  CLI::App* cmd =
      root.add_subcommand("autoplay", "A bot plays the farm headless through the input alone");
  cmd->add_option("--data-dir", opts->dataDir,
                  "Folder for saved settings (the bot continues from them)");
  cmd->add_option("--seed", opts->seed, "Random seed (default 1)")->check(otlak::app::seedNumber);
  cmd->add_option("--until", opts->until,
                  "Goal: level2 (finish level 1) or level1-again (finish level 2 too)");
  cmd->add_option("--max-game-minutes", opts->maxGameMinutes,
                  "Give up after this much game time (default 40)")
      ->check(otlak::app::finiteNumber);
  cmd->add_option("--dump", opts->dump, "Write the final state as JSON here");
  cmd->add_option("--trace", opts->trace, "Write the saved values after every frame here");
  cmd->add_flag("--quiet", opts->quiet, "Do not echo the log to stderr");
  cmd->add_flag("--hints", opts->hints,
                "Show the first-run hints (and log them) while the bot plays");
  cmd->add_flag("--as-player", opts->asPlayer,
                "Play as a new player: see only the screen and follow the hints (shows them)");
  cmd->add_flag("--verbose", opts->verbose, "Print every job the bot takes up");
  cmd->add_option("--capture-dir", opts->captureDir,
                  "Draw the play offscreen now and then into this folder");
  cmd->add_option("--capture-every", opts->captureEvery,
                  "Game seconds between two pictures (default 60)")
      ->check(otlak::app::finiteNumber);
  cmd->callback([opts, drawing, &exitCode] { exitCode = runAutoplay(*opts, drawing); });
}

}  // namespace otlak::app
