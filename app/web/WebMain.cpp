// The web build's entry point: starts the game on the canvas (in a worker, the OffscreenCanvas the
// page handed over) once the saved settings are loaded from IndexedDB, and offers the page's
// messages a few C functions (input, visibility, the state dump the browser test reads;
// platform/web/otlak-web.js). With ?bench=burst|idle (or under Node) it
// runs that benchmark scenario headless instead and prints its RESULT line.

#include <emscripten.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/autoplay/AutoplayBot.h"
#include "app/web/WebApp.h"
#include "engine/Engine.h"
#include "engine/level/LevelError.h"
#include "game/GameModule.h"
#include "game/bench/BenchModule.h"
#include "game/bench/BenchRun.h"

using otlak::app::WebApp;
using otlak::app::WebAppDef;
using otlak::platform::WebInputSource;

namespace {

std::unique_ptr<WebApp> gApp;       // the started game; null until then
std::unique_ptr<WebApp> gStarting;  // the game while its start-up steps run
std::string gText;  // the last string handed to the page (valid until the next call)

void tick(void*) {
  if (gApp) gApp->frame(emscripten_get_now());
}

// What the page's script decided before main: the first level, and whether IndexedDB loaded.
EM_JS(int, otlakPageStorageOk, (), { return Module["otlakStorageOk"] ? 1 : 0; });
EM_JS(int, otlakPageAntialias, (), { return Module["otlakAntialias"] ? 1 : 0; });
// ?autoplay=1[&steps=N]: -1 without the bot, else the engine frames per animation frame (0: one,
// at the browser's frame time).
EM_JS(int, otlakPageAutoplay, (),
      { return Module["otlakAutoplay"] ? (Module["otlakAutoplaySteps"] | 0) : -1; });
EM_JS(char*, otlakPageLevel, (), {
  var level = Module["otlakLevel"] || "boot";
  var n = lengthBytesUTF8(level) + 1;
  var p = _malloc(n);
  stringToUTF8(level, p, n);
  return p;
});
EM_JS(void, otlakPageStarted, (int persistent, const char* gl), {
  if (Module["otlakStarted"]) Module["otlakStarted"](!!persistent, UTF8ToString(gl));
});
EM_JS(void, otlakPageMainStarted, (), { Module["otlakMainAt"] = performance.now(); });
// The benchmark the page asked for ("" for none) and its frame count (0: the default).
EM_JS(char*, otlakPageBench, (), {
  var bench = String(Module["otlakBench"] || "");
  var n = lengthBytesUTF8(bench) + 1;
  var p = _malloc(n);
  stringToUTF8(bench, p, n);
  return p;
});
EM_JS(double, otlakPageBenchFrames, (), { return Number(Module["otlakBenchFrames"]) || 0; });
EM_JS(void, otlakPageBenchDone, (const char* line, const char* error), {
  if (Module["otlakBenchDone"]) Module["otlakBenchDone"](UTF8ToString(line), UTF8ToString(error));
});
EM_JS(void, otlakPageFailed, (const char* message, int noWebGl), {
  if (Module["otlakFailed"]) Module["otlakFailed"](UTF8ToString(message), !!noWebGl);
});

// How long the benchmark lets the browser settle between loading its level and the timed frames:
// the browser compiles the loader's hot code again with its optimising compiler, in the background,
// and on one core (a pinned run) that work would otherwise land in the first timed frames. A tenth
// of a second was enough on the machines measured (bench/README.md); the native binary has all its
// code compiled before it starts.
constexpr int kBenchSettleMs = 300;

struct PageBench {
  std::unique_ptr<otlak::Engine> engine;
  otlak::BenchRun run;
};
std::unique_ptr<PageBench> gBench;

void finishPageBench(const std::string& line, const std::string& error) {
  if (!line.empty()) std::printf("%s\n", line.c_str());  // the console, or Node's stdout
  if (!error.empty()) std::fprintf(stderr, "otlak: %s\n", error.c_str());
  std::fflush(stdout);
  otlakPageBenchDone(line.c_str(), error.c_str());
}

void runPageBenchFrames(void*) {
  std::string line, error;
  gBench->run.run(line, error);  // a failed run says why in `error`
  gBench.reset();
  finishPageBench(line, error);
}

// The scenario on an engine of its own, without the canvas: the same run as `otlak bench`. Loads
// now; the timed frames run once the page has settled, and report through otlakPageBenchDone.
int runPageBench(const std::string& scenario) {
  const double frames = otlakPageBenchFrames();
  std::string error;
  if (!otlak::knownBenchScenario(scenario)) {
    error = "unknown benchmark \"" + scenario + "\" (expected burst or idle)";
  } else if (frames < 0 || frames > 1e9 ||
             frames != static_cast<double>(static_cast<long long>(frames))) {
    error = "the benchmark's frame count must be a whole number of 0 or more";
  } else {
    otlak::EngineDef ed;
    ed.assetsDir = "/assets";
    ed.seed = 1;
    ed.echoLog = false;
    ed.modules = {gameModule(), benchModule()};
    gBench = std::make_unique<PageBench>();
    gBench->engine = std::make_unique<otlak::Engine>(std::move(ed));
    otlak::BenchRunDef def;
    def.scenario = scenario;
    if (frames > 0) def.frames = static_cast<long long>(frames);
    if (gBench->run.load(*gBench->engine, def, error)) {
      emscripten_async_call(runPageBenchFrames, nullptr, kBenchSettleMs);
      return 0;
    }
    gBench.reset();
  }
  finishPageBench("", error);
  return 1;
}

// One start-up step per task (setTimeout 0 between them), so that the page's main thread is never
// held for the whole start at once; the loop begins once the last step is done.
void startStep(void*) {
  std::string error;
  if (!gStarting->startStep(error)) {
    const bool noWebGl = gStarting->noWebGl();
    gStarting.reset();
    std::fprintf(stderr, "otlak: %s\n", error.c_str());
    otlakPageFailed(error.c_str(), noWebGl ? 1 : 0);
    return;
  }
  if (!gStarting->started()) {
    emscripten_async_call(startStep, nullptr, 0);
    return;
  }
  gApp = std::move(gStarting);
  otlakPageStarted(gApp->storagePersistent() ? 1 : 0, gApp->glDescription().c_str());
  // 0 fps: the browser's animation frame drives the loop.
  emscripten_set_main_loop_arg(tick, nullptr, 0, 0);
}

}  // namespace

extern "C" {

// ---- input and page state, from the page's script ----
EMSCRIPTEN_KEEPALIVE void otlak_web_pointer(int kind, float x, float y) {
  if (gApp && kind >= 0 && kind <= 3)
    gApp->input().pointer(static_cast<WebInputSource::PointerKind>(kind), x, y);
}

EMSCRIPTEN_KEEPALIVE void otlak_web_key(int key) {
  if (gApp && key >= 0 && key < static_cast<int>(otlak::Key::Count))
    gApp->input().key(static_cast<otlak::Key>(key));
}

EMSCRIPTEN_KEEPALIVE void otlak_web_focus_lost() {
  if (gApp) gApp->input().lostFocus();
}

// The page's first touch or key press: the moment a browser lets sound start.
EMSCRIPTEN_KEEPALIVE void otlak_web_open_audio() {
  if (gApp) gApp->openAudio();
}

EMSCRIPTEN_KEEPALIVE void otlak_web_visible(int visible) {
  if (gApp) gApp->setVisible(visible != 0);
}

// ---- diagnostics and the browser test ----
// The engine's state dump (the `otlak run --dump` format) as JSON text.
EMSCRIPTEN_KEEPALIVE const char* otlak_web_dump() {
  gText = gApp ? gApp->engine().dump().dump() : "null";
  return gText.c_str();
}

// {"frames": drawn, "frameMs": CPU per frame, "persistent": bool, "syncRequests": n, "unsaved":
// a change not yet committed, "level": name,
// "gl": text, "gameSeconds": game time, "buffer": [width, height] drawn, with ?autoplay=1 also
// "autoplay": {"activity": the bot's job, "upgrades": n, "rewardPresses": n}}
EMSCRIPTEN_KEEPALIVE const char* otlak_web_status() {
  if (!gApp) return "null";
  nlohmann::json j;
  j["frames"] = gApp->framesDrawn();
  j["frameMs"] = gApp->frameMs();
  j["persistent"] = gApp->storagePersistent();
  j["syncRequests"] = gApp->syncRequests();
  j["unsaved"] = gApp->settingsUnsaved();
  j["level"] = gApp->engine().currentLevel();
  j["gl"] = gApp->glDescription();
  j["gameSeconds"] = gApp->engine().time().time();
  j["buffer"] = {gApp->input().width(), gApp->input().height()};
  if (const auto* bot = gApp->bot())
    j["autoplay"] = {{"activity", bot->activity()},
                     {"upgrades", bot->upgradesBought()},
                     {"rewardPresses", bot->rewardPresses()}};
  for (const auto& [step, ms] : gApp->startup()) j["startup"][step] = ms;
  gText = j.dump();
  return gText.c_str();
}

// {"frames": n, "workMs": mean, "workMaxMs": worst} since the last call (the ?stats=1 corner).
EMSCRIPTEN_KEEPALIVE const char* otlak_web_take_stats() {
  nlohmann::json j = {{"frames", 0}, {"workMs", 0.0}, {"workMaxMs", 0.0}};
  if (gApp) {
    const WebApp::WorkStats w = gApp->takeWorkStats();
    j = {{"frames", w.frames}, {"workMs", w.meanMs}, {"workMaxMs", w.maxMs}};
  }
  gText = j.dump();
  return gText.c_str();
}

// Loads a level from JSON text now (fixtures for the browser test). Empty on success, else why.
EMSCRIPTEN_KEEPALIVE const char* otlak_web_load_level_json(const char* json, const char* name) {
  gText.clear();
  if (!gApp) return "the game has not started";
  try {
    gApp->engine().loadLevelFromJson(nlohmann::json::parse(json), name);
  } catch (const std::exception& e) {
    gText = e.what();
    if (gText.empty()) gText = "failed";
  }
  return gText.c_str();
}

// Saved settings by key, written through the engine's store like the game's own writes.
EMSCRIPTEN_KEEPALIVE void otlak_web_set_int(const char* key, int value) {
  if (gApp) gApp->engine().settings().setInt(key, value);
}

EMSCRIPTEN_KEEPALIVE int otlak_web_get_int(const char* key, int def) {
  return gApp ? gApp->engine().settings().getInt(key, def) : def;
}

}  // extern "C"

int main() {
  otlakPageMainStarted();
  char* bench = otlakPageBench();
  const std::string scenario = bench;
  free(bench);
  if (!scenario.empty()) return runPageBench(scenario);
  WebAppDef def;
  char* level = otlakPageLevel();
  def.level = level;
  free(level);
  def.storageAvailable = otlakPageStorageOk() != 0;
  def.antialias = otlakPageAntialias() != 0;
  if (const int steps = otlakPageAutoplay(); steps >= 0) {
    def.autoplay = true;
    def.autoplaySteps = steps;
  }
  if (!otlak::Engine::validLevelName(def.level)) def.level = "boot";
  gStarting = WebApp::begin(def);
  // main returns into the browser; the steps follow in tasks of their own.
  emscripten_async_call(startStep, nullptr, 0);
  return 0;
}
