/*
 * Builds the engine's services in dependency order and drives them through one fixed sequence per
 * frame. Game time, capped and scaled, moves physics, scheduled calls and animation, while real
 * time governs notices, prompts and settings commits. A level request is only stored, and the next
 * frame builds the new objects before it clears the old scene, so a failed build leaves the
 * running level in place. The rest finds the assets folder, reports errors and writes the whole
 * state as JSON.
 */
#include "engine/Engine.h"

#include <unistd.h>
#include <algorithm>
#include <cstdlib>

#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Haptics.h"
#include "engine/level/LevelError.h"
#include "engine/level/LevelLoader.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/sdk/LocalAnalyticsSdk.h"
#include "engine/sdk/LocalSocialSdk.h"
#include "engine/sdk/Sdks.h"
#include "engine/ui/Gui.h"
#include "engine/ui/ScreenCapture.h"

namespace otlak {

namespace {
// Physics never runs more steps than fit in the longest allowed frame.
constexpr int kMaxStepsPerFrame = static_cast<int>(Time::kMaxFrame / 0.02f) + 1;

}  // namespace

// Component types are registered before anything can build a level, and the modules' install hooks
// run last because they receive the engine and may reach for any of its services.
Engine::Engine(EngineDef def)
    : assetsDir_(def.assetsDir.empty() ? findAssetsDir() : def.assetsDir),
      dataDir_(def.dataDir),
      random_(def.seed),
      settings_(def.settings ? std::move(def.settings) : std::make_unique<MemorySettingsStore>()),
      modules_(std::move(def.modules)) {
  log_.setEcho(def.echoLog);
  registerEngineTypes(registry_);
  for (const EngineModule& m : modules_)
    if (m.registerTypes) m.registerTypes(registry_);
  scene_ = std::make_unique<Scene>(*this);
  physics_ = std::make_unique<PhysicsWorld>(*this);
  animation_ = std::make_unique<AnimationSystem>(*this);
  audio_ = std::make_unique<AudioSystem>(*this);
  // Haptics gets a function, not a reference, because setSettings can replace the store and a kept
  // reference would then dangle.
  haptics_ = std::make_unique<Haptics>([this]() -> SettingsStore& { return *settings_; });
  gui_ = std::make_unique<Gui>(*this);
  capture_ = std::make_unique<RecordingScreenCapture>();
  sdk_ = std::make_unique<Sdks>();
  sdk_->analytics = std::make_unique<LocalAnalyticsSdk>(log_);
  sdk_->social = std::make_unique<LocalSocialSdk>(log_);
  levels_ = std::make_unique<LevelLoader>(*this);
  for (const EngineModule& m : modules_)
    if (m.install) m.install(*this);
}

Engine::~Engine() {
  // The scene goes first, while the modules and services its components may use still exist. The
  // commit comes last, so settings changed by component teardown or an uninstall hook are still
  // saved.
  scene_->clear();
  for (auto it = modules_.rbegin(); it != modules_.rend(); ++it)
    if (it->uninstall) it->uninstall(*this);
  scheduler_.clear();
  physics_->clear();
  settings_->commit();
}

void Engine::setSettings(std::unique_ptr<SettingsStore> store) {
  // The assignment below destroys the old store, so its unsaved changes have to be committed
  // before it.
  settings_->commit();
  settings_ = store ? std::move(store) : std::make_unique<MemorySettingsStore>();
}

void Engine::setScreenCapture(std::unique_ptr<ScreenCapture> capture) {
  capture_ = capture ? std::move(capture) : std::make_unique<RecordingScreenCapture>();
}

// Accepts 1 to 128 ASCII characters. With '.' and '/' excluded, a name such as "../x" cannot lead
// out of the folder it is joined to; AnimationSystem relies on the same check for controller
// names.
bool Engine::validLevelName(std::string_view name) {
  if (name.empty() || name.size() > 128) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-';
  });
}

std::vector<std::filesystem::path> Engine::assetsDirCandidates() {
  // A variable that is set but empty counts as unset.
  if (const char* env = std::getenv("OTLAK_ASSETS_DIR"); env && *env) return {env};
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  // This link exists on Linux; where it cannot be read the list stays empty, and findAssetsDir
  // falls back to a relative path.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return found;
  const auto bin = exe.parent_path();
  found = {bin / "assets", (bin / ".." / "share" / "otlak" / "assets").lexically_normal()};
  // The source tree's only for a binary of the build folder: an installed or copied one never
  // reads it.
  const auto build = std::filesystem::weakly_canonical(OTLAK_BUILD_DIR, ec);
  if (!ec) {
    // With build folder /b, the binary /b/bin/otlak gives "bin/otlak" and is accepted, while
    // /usr/bin/otlak gives "../usr/bin/otlak" and is not. An empty result means the two paths
    // cannot be related.
    const auto rel = exe.lexically_relative(build);
    if (!rel.empty() && *rel.begin() != "..") found.emplace_back(OTLAK_SOURCE_ASSETS_DIR);
  }
  return found;
}

std::filesystem::path Engine::findAssetsDir() {
  const auto candidates = assetsDirCandidates();
  std::error_code ec;
  for (const auto& c : candidates)
    if (std::filesystem::is_directory(c / "levels", ec)) return c;
  // With no match the first candidate is still returned, so a non-empty result does not prove that
  // levels/ exists; assetsNotFound checks that.
  return candidates.empty() ? std::filesystem::path("assets") : candidates.front();
}

std::string Engine::assetsNotFound() {
  if (const char* env = std::getenv("OTLAK_ASSETS_DIR"); env && *env) return "";
  std::error_code ec;
  if (std::filesystem::is_directory(findAssetsDir() / "levels", ec)) return "";
  std::string looked;
  for (const auto& c : assetsDirCandidates()) looked += (looked.empty() ? "" : ", ") + c.string();
  return "the game's assets (a folder holding levels/) are in none of: " +
         (looked.empty() ? std::string("(the binary's own folder is unknown)") : looked) +
         "; set OTLAK_ASSETS_DIR to them";
}

// ---- levels ----

bool Engine::loadLevel(std::string_view name) {
  if (!validLevelName(name)) {
    log_.error("refused to load level \"" + std::string(name) +
               "\": a level name may only hold letters, digits, '_' and '-'");
    return false;
  }
  // A second request before the next frame replaces the first. True means the name was accepted,
  // not that the level exists or will load.
  pendingLevel_ = std::string(name);
  return true;
}

void Engine::loadLevelNow(std::string_view name) {
  const std::string n(name);
  const nlohmann::json j = levels_->readLevel(n);
  loadLevelFromJson(j, n);
}

void Engine::loadLevelFromJson(const nlohmann::json& level, const std::string& name) {
  const std::string file = levels_->levelPath(name).string();
  std::vector<GameObject*> roots = levels_->build(level, file);  // throws; the scene is untouched
  audio_->loadClips();  // once per engine; the level's sources look their clips up in awake
  // Old objects, scheduled calls and physics state must go before integrate: clearing them
  // afterwards would also drop what the new level has just set up.
  scene_->clear();
  scheduler_.clear();
  physics_->clear();
  // A part-step left over from the old level must not count towards the new level's first physics
  // step.
  accumulator_ = 0.0;
  currentLevel_ = name;
  scene_->integrate(roots);
  settings_->commit();
  log_.info("loaded level " + name);
  for (auto& fn : onLevelLoaded) fn(name);
}

void Engine::applyPendingLevel() {
  if (!pendingLevel_) return;
  // The request is taken out before loading. A failing level is then not retried every frame, and
  // a request made by an onLevelLoaded listener survives for the next frame.
  const std::string name = std::move(*pendingLevel_);
  pendingLevel_.reset();
  try {
    loadLevelNow(name);
  } catch (const std::exception& e) {
    log_.error("could not load level \"" + name + "\": " + e.what());
  }
}

// ---- the frame ----

void Engine::frame(float dt) {
  // Comparisons with NaN are false, so a plain dt < 0 test would let it through.
  if (!(dt >= 0.0f)) dt = 0.0f;  // NaN and negative frames count as empty
  // 1. level, starts
  applyPendingLevel();
  // Before the frame's time, so a hide from an SDK callback already stops this frame.
  guard(nullptr, "social SDK callback", [this] { sdk_->social->beginFrame(); });
  // The cap applies before the scale: a 1 s hitch at timeScale 0.5 advances game time by about
  // 0.167 s, while unscaledTime_ below gets the full second.
  time_.deltaTime_ = std::min(dt, Time::kMaxFrame) * time_.timeScale_;
  time_.unscaledTime_ += dt;
  time_.time_ += time_.deltaTime_;
  scene_->runPendingStarts();

  // 2. input
  input_.beginFrame();
  if (inputSource_) inputSource_->feed(input_, runFrame_);
  gui_->pointerPass();  // buttons take the press and release; a click runs its method now

  // 3. physics
  stepPhysics();

  // 4. update
  scene_->runUpdates();

  // 5. scheduled calls and routines
  scheduler_.runDue(time_.time_);

  // 6. animation, then lateUpdate
  animation_->update(time_.deltaTime_);
  scene_->runLateUpdates();
  audio_->update();

  // 7. end of frame
  scene_->flushDestroyed();
  // Real time is used here, so commits still fall due while timeScale is 0.
  settings_->commitIfDue(time_.unscaledTime_);

  // 8. GUI pass (rendering happens in the app between frame() calls)
  gui_->beginPass();
  scene_->runGui(*gui_);
  showSettingsNotice();
  drawPrompt();
  gui_->endPass();

  ++time_.frameCount_;
  ++runFrame_;
}

void Engine::showSettingsNotice() {
  // Each new text from the store (saving impossible, commits failing) is shown for a while, on
  // top of the game's own GUI, across the top of the screen.
  constexpr double kNoticeSeconds = 10.0;
  // The text is polled each frame, but the deadline moves only when it changes. A notice first
  // seen at 5 s disappears after 15 s even if the store keeps returning it.
  std::string text = settings_->notice();
  if (text != noticeText_) {
    noticeText_ = std::move(text);
    noticeUntil_ = time_.unscaledTime_ + kNoticeSeconds;
  }
  if (noticeText_.empty() || time_.unscaledTime_ > noticeUntil_) return;
  const Screen& s = gui_->screen();
  GuiStyle style;
  // 1080 pixels of height give size 22; at 672 or fewer the floor of 14 holds.
  style.fontSize = std::max(14, s.height / 48);
  style.color = Vec4(1.0f, 0.85f, 0.3f, 1.0f);
  gui_->beginArea(Rect{s.safeLeft + 16.0f, s.safeTop + 16.0f, static_cast<float>(s.width) - 32.0f,
                       2.0f * Gui::lineHeight(style.fontSize)});
  gui_->label(noticeText_, style);
  gui_->endArea();
}

void Engine::showPrompt(std::string text, double seconds) {
  promptText_ = std::move(text);
  promptUntil_ = time_.unscaledTime_ + seconds;
}

// Returns a reference, hence the static empty string for the expired case. The deadline itself
// still counts as shown, so a prompt of 0 seconds set during a frame's updates is drawn in that
// frame.
const std::string& Engine::prompt() const {
  static const std::string none;
  return time_.unscaledTime_ > promptUntil_ ? none : promptText_;
}

void Engine::drawPrompt() {
  const std::string& text = prompt();
  if (text.empty()) return;
  const Screen& s = gui_->screen();
  GuiStyle style;
  style.fontSize = std::max(16, std::min(s.width, s.height) / 20);
  style.color = Vec4(1.0f, 0.92f, 0.4f, 1.0f);
  style.outline = Vec4(0.05f, 0.04f, 0.02f, 1.0f);
  style.centred = true;
  const float line = Gui::lineHeight(style.fontSize);
  gui_->beginArea(Rect{0.0f, 0.3f * static_cast<float>(s.height) - 0.5f * line,
                       static_cast<float>(s.width), line});
  gui_->label(text, style);
  gui_->endArea();
}

// Turns variable frames into equal steps and carries the remainder over. Frames of 1/60 s at a
// 0.02 s step run no step at first, then one with 0.0133 s left, then one with 0.01 s left.
void Engine::stepPhysics() {
  const float fixed = time_.fixedDeltaTime_;
  accumulator_ += time_.deltaTime_;
  int steps = 0;
  // A small epsilon keeps 0.02 + 0.02 + ... from missing a step to rounding.
  while (accumulator_ + 1e-7 >= fixed && steps < kMaxStepsPerFrame) {
    accumulator_ -= fixed;
    ++steps;
    time_.inFixedStep_ = true;
    physics_->step(fixed);
    time_.inFixedStep_ = false;
  }
  // The limit is 17 for a 1/3 s frame: 16 whole steps fit, plus one. A timeScale above 1 can ask
  // for more; at 3, a full second of game time runs 17 steps and the other 0.66 s is dropped, so
  // the backlog cannot grow from frame to frame.
  if (steps == kMaxStepsPerFrame && accumulator_ > fixed) accumulator_ = 0.0;
}

// Acts only on a change, so repeated calls neither commit again nor touch the sound. frame() does
// not look at paused_; whether frames go on is up to the caller.
void Engine::setPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  audio_->setPaused(paused);
  // A hidden or iconified program may be ended without coming back, so its settings are saved now.
  if (paused) settings_->commit();
}

// ---- errors ----

void Engine::reportError(const Component* c, std::string_view what, const std::string& text) {
  std::string line;
  if (c) {
    line = std::string(c->typeName()) + "." + std::string(what) + " on " + c->gameObject().path() +
           ": " + text;
  } else {
    line = std::string(what) + ": " + text;
  }
  log_.error(line);
}

// ---- dump ----

void Engine::addDumpSection(std::string name, std::function<nlohmann::json()> fn) {
  // Adding a name again replaces its function in place, so a section appears once and keeps its
  // position.
  for (auto& [n, f] : dumpSections_)
    if (n == name) {
      f = std::move(fn);
      return;
    }
  dumpSections_.emplace_back(std::move(name), std::move(fn));
}

nlohmann::json Engine::dump() {
  nlohmann::json d;
  d["level"] = currentLevel_;
  d["frame"] = time_.frameCount_;
  d["time"] = time_.time_;
  // A section named "level", "frame" or "time" would overwrite the value set above, and one named
  // "objects" or "log" would be overwritten below.
  for (auto& [name, fn] : dumpSections_) d[name] = fn();
  nlohmann::json objects = nlohmann::json::array();
  for (GameObject* o : scene_->allObjects()) {
    nlohmann::json oj;
    oj["path"] = o->path();
    oj["tag"] = o->tag();
    oj["active"] = o->activeSelf();
    oj["position"] = FieldCodec<Vec3>::write(o->transform().position());
    nlohmann::json comps = nlohmann::json::object();
    for (const auto& c : o->components()) {
      std::string key(c->typeName());
      // JSON keys are unique, so repeats get a number: three AudioSources become "AudioSource",
      // "AudioSource#1" and "AudioSource#2".
      for (int n = 1; comps.contains(key); ++n)
        key = std::string(c->typeName()) + "#" + std::to_string(n);
      nlohmann::json fields = nlohmann::json::object();
      // A component without type information is still listed, just without fields.
      if (const TypeInfo* t = c->type())
        for (const auto& f : t->fields) fields[f.name] = f.write(*c);
      // Written only when false: a dump without this key means the component is enabled.
      if (!c->enabled()) fields["enabled"] = false;
      comps[key] = std::move(fields);
    }
    oj["components"] = std::move(comps);
    objects.push_back(std::move(oj));
  }
  d["objects"] = std::move(objects);
  nlohmann::json log = nlohmann::json::array();
  for (const auto& e : log_.entries())
    log.push_back({{"level", e.level == LogLevel::Error ? "error" : "info"}, {"text", e.text}});
  d["log"] = std::move(log);
  return d;
}

}  // namespace otlak
