// `otlak autoplay`: a bot plays the farm headless through the finger alone (drags, standing still,
// taps on buttons), from the boot level on, until it has reached the goal or a bound of game time
// passes. One progress line per game minute, then a summary. Exit 0: goal reached with a clean
// log; 1: the bound passed first, or errors were logged, with the reason; 2: bad arguments.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <type_traits>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/Session.h"
#include "app/autoplay/AutoplayBot.h"
#include "app/autoplay/BotInput.h"
#include "render/RunDrawing.h"
#include "engine/Engine.h"
#include "engine/core/Log.h"
#include "game/state/GameData.h"

namespace {

struct AutoplayOptions {
  std::optional<std::string> dataDir;
  std::uint64_t seed = 1;
  std::string until = "level2";
  double maxGameMinutes = 40.0;
  std::string dump;
  std::string trace;
  bool quiet = false;
  bool verbose = false;
  std::string captureDir;     // pictures of the play, drawn offscreen
  double captureEvery = 60.0;  // game seconds between two pictures
};

const char* kUsage =
    "otlak autoplay [--data-dir DIR] [--seed N] [--until level2|level1-again] [--max-game-minutes M] "
    "[--dump FILE] [--trace FILE] [--quiet] [--verbose] [--capture-dir DIR [--capture-every S]]";

constexpr double kDt = 1.0 / 60.0;

std::string clock(double seconds) {
  const long long s = static_cast<long long>(seconds);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld", s / 60, s % 60);
  return buf;
}

int tasksReached() {
  int n = 0;
  const int goals1[3] = {1, 150, 50}, goals2[3] = {1, 250, 250};
  const int* goals = GameData::Level.value() == 2 ? goals2 : goals1;
  const int progress[3] = {GameData::Task1mevcut.value(), GameData::Task2mevcut.value(), GameData::Task3mevcut.value()};
  for (int i = 0; i < 3; ++i) n += progress[i] >= goals[i];
  return n;
}

int tasksClaimed() { return GameData::Odul1alindi.value() + GameData::Odul2alindi.value() + GameData::Odul3alindi.value(); }

std::string stateLine(const otlak::Engine& engine) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "level=%s money=%d bag=%.1f/%d milk=%g sold=%d/100 tasks=%d/3 claimed=%d",
                engine.currentLevel().c_str(), GameData::Money.value(), static_cast<double>(GameData::Otsayisi.value()),
                GameData::Cantalimit.value(), static_cast<double>(GameData::Sutsayisi.value()), GameData::Satilansut.value(),
                tasksReached(), tasksClaimed());
  return buf;
}

// One line per frame for replays and crash tests: frame, level, then the 29 saved values in
// declaration order.
void traceFrame(std::FILE* f, long long frame, const otlak::Engine& engine) {
  std::fprintf(f, "%lld %s", frame, engine.currentLevel().c_str());
  GameData::forEachProperty([f](const auto& p) {
    if constexpr (std::is_same_v<std::decay_t<decltype(p.value())>, float>)
      std::fprintf(f, " %.9g", static_cast<double>(p.value()));
    else
      std::fprintf(f, " %d", static_cast<int>(p.value()));
  });
  std::fputc('\n', f);
  std::fflush(f);
}

int runAutoplay(const AutoplayOptions& o) {
  using namespace otlak;
  if (o.until != "level2" && o.until != "level1-again")
    return app::badArgument("--until: expected level2 or level1-again, found \"" + o.until + "\"", kUsage);
  if (!(o.maxGameMinutes > 0.0)) return app::badArgument("--max-game-minutes: expected a number above 0", kUsage);
  std::string error;
  auto engine = app::makeEngine(app::SessionDef{o.dataDir, o.seed, !o.quiet, false}, error);
  if (!engine) {
    if (o.dataDir) return app::badArgument("--data-dir: " + error, kUsage);
    std::fprintf(stderr, "otlak: %s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> trace(nullptr, &std::fclose);
  if (!o.trace.empty()) {
    trace.reset(std::fopen(o.trace.c_str(), "w"));
    if (!trace) return app::badArgument("--trace: cannot write " + o.trace, kUsage);
  }
  const app::RunDrawing& drawing = app::runDrawing();
  if (!o.captureDir.empty() && !drawing.captureFrame) {
    std::fprintf(stderr, "otlak: --capture-dir: this build has no renderer\n");
    return 1;
  }
  if (!(o.captureEvery > 0.0)) return app::badArgument("--capture-every: expected a number of seconds above 0", kUsage);
  autoplay::BotInput finger(Screen{});
  engine->input().setScreen(finger.screen());
  engine->setInputSource(&finger);
  if (!o.captureDir.empty() && drawing.attach) drawing.attach(*engine);
  try {
    engine->loadLevelNow("boot");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "otlak: could not load level \"boot\": %s\n", e.what());
    return 1;
  }
  autoplay::BotDef def;
  def.seed = o.seed;
  def.verbose = o.verbose;
  autoplay::AutoplayBot bot(*engine, finger, def);
  const std::string target = o.until == "level2" ? "level2" : "level1";
  const double bound = o.maxGameMinutes * 60.0;

  std::string level = engine->currentLevel();
  std::string firstLevel;
  struct Stay {
    std::string level;
    double game = 0.0, wall = 0.0;  // seconds spent there
  };
  std::vector<Stay> stays;
  double levelSince = 0.0;
  auto wallNow = [start = std::chrono::steady_clock::now()] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  double levelWallSince = 0.0;
  int nextMinute = 1;
  double nextCapture = o.captureEvery;
  bool reached = false;
  std::string stopped;  // why the run ended without reaching the goal
  long long frame = 0;
  for (;; ++frame) {
    engine->frame(static_cast<float>(kDt));
    const double now = engine->time().time();
    if (engine->currentLevel() != level) {
      std::printf("[%s] %s loaded (%s spent in %s)\n", clock(now).c_str(), engine->currentLevel().c_str(),
                  clock(now - levelSince).c_str(), level.c_str());
      if (level != "boot") stays.push_back(Stay{level, now - levelSince, wallNow() - levelWallSince});
      const bool intoTarget = engine->currentLevel() == target && !firstLevel.empty();
      if (firstLevel.empty() && level == "boot") firstLevel = engine->currentLevel();
      level = engine->currentLevel();
      levelSince = now;
      levelWallSince = wallNow();
      if (intoTarget) reached = true;
    }
    if (trace) traceFrame(trace.get(), frame, *engine);
    if (!o.captureDir.empty() && now >= nextCapture) {
      nextCapture += o.captureEvery;
      std::string why;
      const std::string png = o.captureDir + "/autoplay-" + std::to_string(frame) + ".png";
      if (!drawing.captureFrame(*engine, png, why)) std::fprintf(stderr, "otlak: --capture-dir: %s\n", why.c_str());
    }
    if (reached) break;
    bot.think();
    if (now >= nextMinute * 60.0) {
      std::printf("[%s] %s (%s)\n", clock(now).c_str(), stateLine(*engine).c_str(), bot.activity());
      std::fflush(stdout);
      ++nextMinute;
    }
    if (now >= bound) {
      stopped = "the bound of " + clock(bound) + " game time passed before " + target + " was reached (in " + level +
                ")";
      break;
    }
    if (level == "boot" && now > 5.0) {
      stopped = "no farm was loaded from the boot level (saved Level is " + std::to_string(GameData::Level.value()) + ")";
      break;
    }
  }
  const double wall = wallNow();
  const double game = engine->time().time();
  if (!reached && level != "boot") stays.push_back(Stay{level, game - levelSince, wall - levelWallSince});

  const Log& log = engine->log();
  std::size_t exhausted = 0;
  std::string firstError;
  for (const LogEntry& e : log.entries()) {
    if (e.level != LogLevel::Error) continue;
    if (firstError.empty()) firstError = e.text;
    if (e.text.find("has no free member") != std::string::npos) ++exhausted;
  }

  if (!o.dump.empty()) {
    std::ofstream out(o.dump);
    out << engine->dump().dump(1) << '\n';
    if (!out) std::fprintf(stderr, "otlak: cannot write the dump to %s\n", o.dump.c_str());
  }
  for (const Stay& st : stays)
    std::printf("autoplay: %s: %s game time in %.2f s wall, %.0fx real time\n", st.level.c_str(), clock(st.game).c_str(),
                st.wall, st.wall > 0.0 ? st.game / st.wall : 0.0);
  std::printf("autoplay: %s %s at %s game time, frame %lld; %.2f s wall, %.0fx real time\n",
              reached ? "reached" : "did not reach", target.c_str(), clock(game).c_str(), frame, wall,
              wall > 0.0 ? game / wall : 0.0);
  std::printf("autoplay: %s upgrades=%d rewards=%d errors=%zu pool-exhausted=%zu\n", stateLine(*engine).c_str(),
              bot.upgradesBought(), bot.rewardsClaimed(), log.errorCount(), exhausted);
  std::string reason = stopped;
  if (log.errorCount() > 0)
    reason += (reason.empty() ? "" : "; ") + std::to_string(log.errorCount()) + " error(s) in the log, the first: " + firstError;
  if (!reason.empty()) {
    std::printf("autoplay: failed: %s\n", reason.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

OTLAK_APP_COMMAND(setupAutoplay) {
  auto opts = std::make_shared<AutoplayOptions>();
  CLI::App* cmd = root.add_subcommand("autoplay", "A bot plays the farm headless through the input alone");
  cmd->add_option("--data-dir", opts->dataDir, "Folder for saved settings (the bot continues from them)");
  cmd->add_option("--seed", opts->seed, "Random seed (default 1)");
  cmd->add_option("--until", opts->until, "Goal: level2 (finish level 1) or level1-again (finish level 2 too)");
  cmd->add_option("--max-game-minutes", opts->maxGameMinutes, "Give up after this much game time (default 40)");
  cmd->add_option("--dump", opts->dump, "Write the final state as JSON here");
  cmd->add_option("--trace", opts->trace, "Write the saved values after every frame here");
  cmd->add_flag("--quiet", opts->quiet, "Do not echo the log to stderr");
  cmd->add_flag("--verbose", opts->verbose, "Print every job the bot takes up");
  cmd->add_option("--capture-dir", opts->captureDir, "Draw the play offscreen now and then into this folder");
  cmd->add_option("--capture-every", opts->captureEvery, "Game seconds between two pictures (default 60)");
  cmd->callback([opts, &exitCode] { exitCode = runAutoplay(*opts); });
}
