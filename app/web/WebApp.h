#pragma once
// The game in a browser page: the engine, a WebGL2 context on the page's canvas, the renderer and
// the page's input, driven by the browser's animation frame (emscripten_set_main_loop) through the
// same Engine::frame() the desktop uses. One per page; it runs in a dedicated worker on the canvas
// the page hands over (OffscreenCanvas), or on the page itself where the worker gets no WebGL 2.
// The page talks to it through the C functions in WebMain.cpp, by messages from a worker.
//
// Page hidden: the game is paused (the social SDK's hide, which the game answers with time scale
// 0, and time scale 0 here too), settings are committed and copied to IndexedDB. Shown again: the
// time scale comes back and the first frame does not count the hidden time.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/input/ConfirmedKey.h"
#include "platform/web/WebInputSource.h"

namespace otlak::render {
class FrameRenderer;
}
namespace otlak::platform {
class WebSettingsStore;
}
namespace otlak::autoplay {
class AutoplayBot;
class BotInput;
}  // namespace otlak::autoplay

namespace otlak::app {

struct WebAppDef {
  std::string canvas = "#canvas";     // CSS selector of the canvas to draw on
  std::string level = "boot";         // first level
  std::string storageDir = "/otlak";  // the IDBFS folder: settings.db and screenshots
  bool storageAvailable = false;      // the folder was loaded from IndexedDB
  bool antialias = false;             // multisampled drawing buffer (the page's ?aa=1)
  std::uint64_t seed = 1;
  // The page's ?autoplay=1: the autoplay bot's finger instead of the page's input. 0: one frame of
  // the browser's time per animation frame; N: N frames of 1/60 s each (long sessions, faster).
  bool autoplay = false;
  int autoplaySteps = 0;
};

class WebApp {
 public:
  // Nothing is built yet: startStep() builds the engine and the GL side, a step per call, until
  // started(); false with a message for the page in `error` (no WebGL2, shaders that do not
  // compile, a first level that cannot be loaded).
  static std::unique_ptr<WebApp> begin(const WebAppDef& def);
  bool startStep(std::string& error);
  bool started() const;
  // The failed step could make no WebGL 2 context (a worker may then hand the game to the page).
  bool noWebGl() const { return noWebGl_; }
  ~WebApp();
  WebApp(const WebApp&) = delete;
  WebApp& operator=(const WebApp&) = delete;

  // ---- the loop ----
  void frame(double nowMs);  // one animation frame at the browser's clock (milliseconds)

  // ---- from the page ----
  void setVisible(bool visible);  // visibilitychange / pagehide: pauses and saves, or resumes
  void openAudio();  // the first touch or key: the sound device (once; silent until then)
  // Where the page's pointer and key events go
  platform::WebInputSource& input() { return input_; }
  Engine& engine() { return *engine_; }  // the running engine (never null once started)
  bool storagePersistent() const;        // saves survive a reload
  long long syncRequests() const;        // commits that asked the page to copy to IndexedDB
  bool settingsUnsaved() const;          // a settings change not yet committed to the file

  // ---- diagnostics ----
  long long framesDrawn() const { return framesDrawn_; }  // animation frames run while visible
  double frameMs() const { return frameMs_; }             // CPU milliseconds per frame, smoothed
  // The work per frame since the last call (the page's ?stats=1 corner): mean and worst, then
  // reset.
  struct WorkStats {
    long long frames = 0;
    double meanMs = 0.0;
    double maxMs = 0.0;
  };
  WorkStats takeWorkStats();
  // Start-up steps ("webgl", "engine", "renderer", "level") with milliseconds since begin().
  const std::vector<std::pair<std::string, double>>& startup() const { return startup_; }
  // The autoplay bot, or null without ?autoplay=1.
  const autoplay::AutoplayBot* bot() const { return bot_.get(); }
  // "renderer / version" of the context
  const std::string& glDescription() const { return glDescription_; }

 private:
  WebApp() = default;
  void resizeCanvas();
  const platform::WebSettingsStore* webStore() const;  // null once the store has been replaced
  void mark(const char* step);  // a start-up step done, at its time since begin()

  WebAppDef def_;
  std::unique_ptr<Engine> engine_;
  platform::WebInputSource input_;
  std::unique_ptr<render::FrameRenderer> renderer_;
  std::unique_ptr<ConfirmedKey> keys_;  // the page's input, asking before Delete wipes the farm
  std::unique_ptr<autoplay::BotInput> finger_;
  std::unique_ptr<autoplay::AutoplayBot> bot_;
  int context_ = 0;  // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
  double lastMs_ = -1.0;
  bool visible_ = true;
  float hiddenTimeScale_ = 1.0f;
  long long framesDrawn_ = 0;
  double frameMs_ = 0.0;
  WorkStats work_;  // meanMs holds the sum until taken
  std::vector<std::pair<std::string, double>> startup_;
  double t0_ = 0.0;  // when begin() ran
  int step_ = 0;     // the next start-up step
  bool audioOpen_ = false;
  bool noWebGl_ = false;
  std::string glDescription_;
};

}  // namespace otlak::app
