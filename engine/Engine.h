#pragma once
// The engine: owns the scene, time, input, scheduler, physics, animation, settings, registry and
// log, and runs one frame at a time through frame(). The desktop loop, the browser's animation
// frame and headless runs all call the same frame().
//
// The frame, in this order:
//   1. apply a pending level load, SDK completions (sdk().social->beginFrame()), then start() for
//      behaviours enabled since the last frame
//   2. input: the source feeds pointer and keys; then the interface pass (gui().pointerPass()):
//      a press and release over the same interactable button clicks it, calling its method
//   3. physics: fixed 0.02 s steps from an accumulator (frame capped at 1/3 s), trigger events
//   4. update() in creation order
//   5. due scheduled calls and routine steps, by due time then request order
//   6. animators advance (after game code set their parameters), then lateUpdate(), then sound
//      (the listener takes the camera's place after it followed the farmer)
//   7. end of frame: destroy what was marked, commit the settings store when due
//   8. render (by the app, outside the engine), then the GUI pass: onGui()

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/EngineModule.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/Input.h"
#include "engine/level/Registry.h"
#include "engine/scene/Scene.h"
#include "engine/settings/SettingsStore.h"
#include "engine/time/Scheduler.h"
#include "engine/time/Time.h"

namespace otlak {

class AnimationSystem;
class AudioSystem;
class Haptics;
class Gui;
class LevelLoader;
class PhysicsWorld;
class ScreenCapture;
struct Sdks;

struct EngineDef {
  std::filesystem::path assetsDir;  // empty: findAssetsDir()
  std::uint64_t seed = 1;
  bool echoLog = true;                      // copy log lines to stderr
  std::unique_ptr<SettingsStore> settings;  // null: an in-memory store
  std::filesystem::path dataDir;            // where screenshots and other files go; may be empty
  std::vector<EngineModule> modules;        // what the program adds (the game), in install order
};

class Engine {
 public:
  explicit Engine(EngineDef def = {});
  ~Engine();  // destroys the scene, then commits the settings store
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // ---- services ----
  Scene& scene() { return *scene_; }
  Time& time() { return time_; }
  Input& input() { return input_; }
  Log& log() { return log_; }
  Random& random() { return random_; }
  Registry& registry() { return registry_; }
  Scheduler& scheduler() { return scheduler_; }
  SettingsStore& settings() { return *settings_; }
  void setSettings(std::unique_ptr<SettingsStore> store);  // commits and replaces the old one
  // The player-facing overlays (first-run hints, feedback pops) run only when shown: the window and
  // the browser show them, headless runs only when asked, so scripted runs stay as they were.
  bool overlaysShown() const { return overlaysShown_; }
  void setOverlaysShown(bool shown) { overlaysShown_ = shown; }
  // A line for the player, shown in the middle of the screen for `seconds` of real time (a new
  // prompt replaces the old; an empty text takes it away). Drawn in the GUI pass.
  void showPrompt(std::string text, double seconds);
  const std::string& prompt() const;  // the one shown now; empty when none
  PhysicsWorld& physics() { return *physics_; }
  AnimationSystem& animation() { return *animation_; }
  // engine/audio/AudioSystem.h; records until a device is opened
  AudioSystem& audio() { return *audio_; }
  // engine/audio/Haptics.h; counts until a device is plugged in
  Haptics& haptics() { return *haptics_; }
  Gui& gui() { return *gui_; }
  ScreenCapture& screenCapture() { return *capture_; }
  // The renderer's, replacing the recorder
  void setScreenCapture(std::unique_ptr<ScreenCapture> capture);
  // Analytics and social-network SDKs (engine/sdk/Sdks.h); local ones by default
  Sdks& sdk() { return *sdk_; }
  const std::filesystem::path& assetsDir() const { return assetsDir_; }
  const std::filesystem::path& dataDir() const { return dataDir_; }

  // ---- the frame ----
  void setInputSource(InputSource* source) { inputSource_ = source; }  // not owned; may be null
  void frame(float dt);  // one whole frame of dt real seconds (scaled by timeScale for game time)

  // ---- levels ----
  // Requests a level by name; it is applied at the start of the next frame. Refuses (logs, false)
  // a name that is not [A-Za-z0-9_-]+.
  bool loadLevel(std::string_view name);
  // Loads at once (start-up and tests). Throws LevelError; on error the current scene stays.
  void loadLevelNow(std::string_view name);
  void loadLevelFromJson(const nlohmann::json& level,
                         const std::string& name);  // tests, same rules
  const std::string& currentLevel() const { return currentLevel_; }
  LevelLoader& levels() { return *levels_; }
  std::vector<std::function<void(const std::string&)>>
      onLevelLoaded;  // after awake of the new level

  // ---- app state ----
  void setPaused(bool paused);  // window iconified / page hidden: commits settings, pauses sound
  bool paused() const { return paused_; }

  // ---- error boundary ----
  // Runs fn; an exception is logged as an error naming the component type, its object path and
  // the text, and the frame goes on.
  template <class F>
  void guard(const Component* c, std::string_view what, F&& fn);
  void reportError(const Component* c, std::string_view what, const std::string& text);

  // ---- dump ----
  // Extra dump sections by name ("gameData", "statics"), added by modules at install.
  void addDumpSection(std::string name, std::function<nlohmann::json()> fn);
  nlohmann::json dump();  // the whole state, in the stable format of `otlak run --dump`
  const std::vector<std::pair<std::string, std::function<nlohmann::json()>>>& dumpSections() const {
    return dumpSections_;
  }

  static bool validLevelName(std::string_view name);
  // Where the assets are looked for: $OTLAK_ASSETS_DIR alone when set; else assets/ beside the
  // binary, ../share/otlak/assets from it (installed), and the source tree's for a binary in the
  // build folder.
  static std::vector<std::filesystem::path> assetsDirCandidates();
  static std::filesystem::path findAssetsDir();  // the first candidate holding levels/
  // Empty when the assets were found (or OTLAK_ASSETS_DIR names them); else where it looked.
  static std::string assetsNotFound();

 private:
  void applyPendingLevel();
  void stepPhysics();
  void showSettingsNotice();  // the store's notice(), in the GUI pass
  void drawPrompt();

  std::filesystem::path assetsDir_;
  std::filesystem::path dataDir_;
  Log log_;
  Random random_;
  Time time_;
  Input input_;
  Registry registry_;
  std::unique_ptr<SettingsStore> settings_;
  std::vector<EngineModule> modules_;
  Scheduler scheduler_{*this};
  std::unique_ptr<Scene> scene_;
  std::unique_ptr<PhysicsWorld> physics_;
  std::unique_ptr<AnimationSystem> animation_;
  std::unique_ptr<AudioSystem> audio_;
  std::unique_ptr<Haptics> haptics_;
  std::unique_ptr<Gui> gui_;
  std::unique_ptr<ScreenCapture> capture_;
  std::unique_ptr<Sdks> sdk_;
  std::unique_ptr<LevelLoader> levels_;
  InputSource* inputSource_ = nullptr;
  long long runFrame_ = 0;
  double accumulator_ = 0.0;
  std::optional<std::string> pendingLevel_;
  std::string currentLevel_;
  std::string noticeText_;
  double noticeUntil_ = 0.0;
  std::string promptText_;
  double promptUntil_ = 0.0;
  bool paused_ = false;
  bool overlaysShown_ = false;
  std::vector<std::pair<std::string, std::function<nlohmann::json()>>> dumpSections_;
};

template <class F>
void Engine::guard(const Component* c, std::string_view what, F&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    reportError(c, what, e.what());
  } catch (...) {
    reportError(c, what, "unknown exception");
  }
}

}  // namespace otlak
