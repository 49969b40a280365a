#include "app/web/WebApp.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <filesystem>

#include "app/autoplay/AutoplayBot.h"
#include "app/autoplay/BotInput.h"
#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Haptics.h"
#include "engine/sdk/Sdks.h"
#include "engine/settings/SqliteSettingsStore.h"
#include "game/GameModule.h"
#include "game/devtools/WipeConfirm.h"
#include "platform/web/PageAudio.h"
#include "platform/web/WebSettingsStore.h"

#include "render/FrameRenderer.h"

namespace otlak::app {

using platform::WebSettingsStore;

extern "C" void otlak_web_bind_canvas();  // platform/web/otlak-gl.js

namespace {

// Copies the IDBFS folder to IndexedDB; the page's script coalesces overlapping calls.
EM_JS(void, otlakRequestSync, (), {
  if (Module["otlakSync"]) Module["otlakSync"]();
});

// A short buzz where the Vibration API exists (phones): the page's, also when the game runs in a
// worker.
EM_JS(void, otlakVibrate, (int ms), { Module["otlakVibrate"](ms); });

// When the first frame was drawn (the start-up figure the browser test reports).
EM_JS(void, otlakFirstFrameDrawn, (), { Module["otlakFirstFrame"](); });

std::string glString(GLenum name) {
  const GLubyte* s = glGetString(name);
  return s ? reinterpret_cast<const char*>(s) : "?";
}

}  // namespace

std::unique_ptr<WebApp> WebApp::begin(const WebAppDef& def) {
  std::unique_ptr<WebApp> app(new WebApp());
  app->def_ = def;
  app->t0_ = emscripten_get_now();
  return app;
}

void WebApp::mark(const char* step) { startup_.emplace_back(step, emscripten_get_now() - t0_); }

// One step of the start per call, each from a task of its own (WebMain.cpp): a browser counts the
// part of a task beyond 50 ms as time the page could not answer a touch, so the start is cut where
// it can be, not run as one long task.
bool WebApp::startStep(std::string& error) {
  switch (step_++) {
    case 0: {
      // WebGL2 first: without it there is nothing to show, and the page says so. In a worker the
      // canvas is the page's, handed over as an OffscreenCanvas (otlak_web_bind_canvas); on the
      // page, the page has made this canvas's context already (web/index.html, with these same
      // attributes: change both).
      otlak_web_bind_canvas();
      EmscriptenWebGLContextAttributes attrs;
      emscripten_webgl_init_context_attributes(&attrs);
      attrs.majorVersion = 2;
      attrs.minorVersion = 0;
      attrs.alpha = EM_FALSE;
      attrs.depth = EM_TRUE;
      attrs.stencil = EM_TRUE;
      attrs.antialias = def_.antialias ? EM_TRUE : EM_FALSE;
      attrs.premultipliedAlpha = EM_FALSE;
      attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
      const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx =
          emscripten_webgl_create_context(def_.canvas.c_str(), &attrs);
      if (ctx <= 0) {
        noWebGl_ = true;
        error = "WebGL 2 is not available in this browser (could not create a WebGL 2 context on " +
                def_.canvas + ")";
        return false;
      }
      context_ = static_cast<int>(ctx);
      emscripten_webgl_make_context_current(ctx);
      mark("webgl");
      glDescription_ = glString(GL_RENDERER) + " / " + glString(GL_VERSION);
      return true;
    }
    case 1: {
      EngineDef ed;
      ed.assetsDir = "/assets";
      ed.seed = def_.seed;
      ed.modules = {gameModule()};
      ed.dataDir = def_.storageDir;
      engine_ = std::make_unique<Engine>(std::move(ed));
      Engine& engine = *engine_;
      engine.setOverlaysShown(true);  // a player's browser: teach the first minute
      engine.log().info("web: " + glDescription_);
      mark("engine");

      // Saved settings: SQLite on the IDBFS folder. Without IndexedDB the same store keeps them
      // for this visit only; persistent() tells the page to say so.
      auto sqlite = SqliteSettingsStore::open(
          std::filesystem::path(def_.storageDir) / std::string(SqliteSettingsStore::kFileName),
          engine.log());
      auto store = std::make_unique<WebSettingsStore>(std::move(sqlite), def_.storageAvailable,
                                                      [] { otlakRequestSync(); });
      engine.setSettings(std::move(store));
      // No sound device until the first touch (openAudio): the browser keeps WebAudio silent
      // until then anyway, and making its AudioContext costs 60-80 ms of the start.
      engine.audio().setBackend(std::make_unique<SilentAudioBackend>());
      engine.haptics().setDevice([](int ms) { otlakVibrate(ms); });
      return true;
    }
    case 2: {
      emscripten_webgl_make_context_current(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
      std::string warning;
      renderer_ = render::FrameRenderer::create(engine_->assetsDir(), error, warning);
      if (!renderer_) {
        error = "the renderer could not start on WebGL 2: " + error;
        return false;
      }
      if (!warning.empty()) engine_->log().info("web: " + warning);
      mark("renderer");
      return true;
    }
    case 3: {
      Engine& engine = *engine_;
      resizeCanvas();
      if (def_.autoplay) {
        finger_ = std::make_unique<autoplay::BotInput>(
            Screen{std::max(input_.width(), 1), std::max(input_.height(), 1)});
        engine.setInputSource(finger_.get());
      } else {
        keys_ = confirmWipe(engine, input_);
        engine.setInputSource(keys_.get());
      }
      try {
        engine.loadLevelNow(def_.level);
      } catch (const std::exception& e) {
        error = "could not load level \"" + def_.level + "\": " + e.what();
        return false;
      }
      mark("level");
      if (finger_)
        bot_ = std::make_unique<autoplay::AutoplayBot>(engine, *finger_,
                                                       autoplay::BotDef{.seed = def_.seed});
      return true;
    }
    default:
      return true;
  }
}

bool WebApp::started() const { return step_ >= 4; }

void WebApp::openAudio() {
  if (audioOpen_ || !engine_) return;
  audioOpen_ = true;
  // The page has made its AudioContext inside the event of a touch's end or a key, where the
  // browser lets it run at once; from now on the game tells it what to play.
  engine_->audio().openDevice(platform::openPageAudio);
}

WebApp::~WebApp() {
  if (engine_) engine_->setInputSource(nullptr);
  bot_.reset();
  renderer_.reset();  // GL objects go while the context is still there
  engine_.reset();    // commits the settings
  if (context_ > 0)
    emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
}

bool WebApp::storagePersistent() const { return engine_ && engine_->settings().persistent(); }

// Looked up each time: the store may have been replaced since start-up.
const WebSettingsStore* WebApp::webStore() const {
  return engine_ ? dynamic_cast<const WebSettingsStore*>(&engine_->settings()) : nullptr;
}

long long WebApp::syncRequests() const {
  const auto* store = webStore();
  return store ? store->syncRequests() : 0;
}

bool WebApp::settingsUnsaved() const {
  const auto* store = webStore();
  return store && store->unsaved();
}

void WebApp::resizeCanvas() {
  // The page sizes the drawing buffer (viewport x device pixel ratio); read what it chose.
  int w = 0, h = 0;
  emscripten_get_canvas_element_size(def_.canvas.c_str(), &w, &h);
  input_.setCanvasSize(w, h);
}

void WebApp::frame(double nowMs) {
  if (!visible_) return;
  // Real frame time; a long gap (a frame after being hidden, a stall) counts as one ordinary frame,
  // and the engine caps game time per frame anyway.
  double dt = lastMs_ < 0.0 ? 1.0 / 60.0 : (nowMs - lastMs_) / 1000.0;
  lastMs_ = nowMs;
  if (dt <= 0.0 || dt > 0.25) dt = 1.0 / 60.0;

  const double start = emscripten_get_now();
  resizeCanvas();
  if (!bot_) {
    engine_->frame(static_cast<float>(dt));
  } else {
    finger_->setScreen(Screen{std::max(input_.width(), 1), std::max(input_.height(), 1)});
    const int steps = std::max(def_.autoplaySteps, 1);
    for (int i = 0; i < steps; ++i) {
      engine_->frame(def_.autoplaySteps > 0 ? 1.0f / 60.0f : static_cast<float>(dt));
      bot_->think();
    }
  }

  emscripten_webgl_make_context_current(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, input_.width(), input_.height());
  renderer_->render(*engine_, input_.width(), input_.height());
  ++framesDrawn_;
  // Work per frame (engine + drawing calls, not the GPU), smoothed over about a second.
  const double ms = emscripten_get_now() - start;
  frameMs_ = framesDrawn_ == 1 ? ms : frameMs_ + (ms - frameMs_) * 0.02;
  ++work_.frames;
  work_.meanMs += ms;
  work_.maxMs = std::max(work_.maxMs, ms);
  if (framesDrawn_ == 1) otlakFirstFrameDrawn();
}

WebApp::WorkStats WebApp::takeWorkStats() {
  WorkStats out = work_;
  if (out.frames > 0) out.meanMs /= static_cast<double>(out.frames);
  work_ = WorkStats{};
  return out;
}

void WebApp::setVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  Engine& e = *engine_;
  if (!visible) {
    input_.lostFocus();
    hiddenTimeScale_ = e.time().timeScale();
    e.guard(nullptr, "social SDK hide", [&e] { e.sdk().social->hide(); });
    e.time().setTimeScale(0.0f);
    e.setPaused(true);  // commits the settings, which asks for the copy to IndexedDB
  } else {
    e.time().setTimeScale(hiddenTimeScale_);
    e.setPaused(false);
    e.guard(nullptr, "social SDK show", [&e] { e.sdk().social->show(); });
    lastMs_ = -1.0;  // the hidden time is no frame time
  }
}

}  // namespace otlak::app
