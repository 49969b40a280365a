#include "app/web/WebApp.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <filesystem>

#include "app/autoplay/AutoplayBot.h"
#include "app/autoplay/BotInput.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Haptics.h"
#include "engine/sdk/Sdks.h"
#include "engine/settings/SqliteSettingsStore.h"
#include "game/GameModule.h"
#include "game/devtools/WipeConfirm.h"
#include "platform/OpenAlAudio.h"
#include "platform/web/WebSettingsStore.h"

#include "render/FrameRenderer.h"

namespace otlak::app {

using platform::WebSettingsStore;

namespace {

// Copies the IDBFS folder to IndexedDB; the page's script coalesces overlapping calls.
EM_JS(void, otlakRequestSync, (), {
  if (Module["otlakSync"]) Module["otlakSync"]();
});

// A short buzz where the Vibration API exists (phones); counted for the browser test.
EM_JS(void, otlakVibrate, (int ms), {
  Module["otlakVibrations"] = (Module["otlakVibrations"] || 0) + 1;
  if (navigator.vibrate) navigator.vibrate(ms);
});

// The page's clock when the first frame was drawn (the start-up figure the browser test reports).
EM_JS(void, otlakFirstFrameDrawn, (), { Module["otlakFirstFrameAt"] = performance.now(); });

std::string glString(GLenum name) {
  const GLubyte* s = glGetString(name);
  return s ? reinterpret_cast<const char*>(s) : "?";
}

}  // namespace

std::unique_ptr<WebApp> WebApp::create(const WebAppDef& def, std::string& error) {
  std::unique_ptr<WebApp> app(new WebApp());
  app->def_ = def;
  const double t0 = emscripten_get_now();
  auto mark = [&app, t0](const char* step) {
    app->startup_.emplace_back(step, emscripten_get_now() - t0);
  };

  // WebGL2 first: without it there is nothing to show, and the page says so. The page has made
  // this canvas's context already (web/index.html, with these same attributes: change both).
  EmscriptenWebGLContextAttributes attrs;
  emscripten_webgl_init_context_attributes(&attrs);
  attrs.majorVersion = 2;
  attrs.minorVersion = 0;
  attrs.alpha = EM_FALSE;
  attrs.depth = EM_TRUE;
  attrs.stencil = EM_TRUE;
  attrs.antialias = def.antialias ? EM_TRUE : EM_FALSE;
  attrs.premultipliedAlpha = EM_FALSE;
  attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx =
      emscripten_webgl_create_context(def.canvas.c_str(), &attrs);
  if (ctx <= 0) {
    error = "WebGL 2 is not available in this browser (could not create a WebGL 2 context on " +
            def.canvas + ")";
    return nullptr;
  }
  app->context_ = static_cast<int>(ctx);
  emscripten_webgl_make_context_current(ctx);
  mark("webgl");
  app->glDescription_ = glString(GL_RENDERER) + " / " + glString(GL_VERSION);

  EngineDef ed;
  ed.assetsDir = "/assets";
  ed.seed = def.seed;
  ed.modules = {gameModule()};
  ed.dataDir = def.storageDir;
  app->engine_ = std::make_unique<Engine>(std::move(ed));
  Engine& engine = *app->engine_;
  engine.setOverlaysShown(true);  // a player's browser: teach the first minute
  engine.log().info("web: " + app->glDescription_);
  mark("engine");

  // Saved settings: SQLite on the IDBFS folder. Without IndexedDB the same store keeps them for
  // this visit only; persistent() tells the page to say so.
  auto sqlite = SqliteSettingsStore::open(
      std::filesystem::path(def.storageDir) / std::string(SqliteSettingsStore::kFileName),
      engine.log());
  auto store = std::make_unique<WebSettingsStore>(std::move(sqlite), def.storageAvailable,
                                                  [] { otlakRequestSync(); });
  engine.setSettings(std::move(store));

  std::string warning;
  app->renderer_ = render::FrameRenderer::create(engine.assetsDir(), error, warning);
  if (!app->renderer_) {
    error = "the renderer could not start on WebGL 2: " + error;
    return nullptr;
  }
  if (!warning.empty()) engine.log().info("web: " + warning);
  mark("renderer");

  // WebAudio through Emscripten's OpenAL: the browser keeps it suspended until the first touch,
  // which Emscripten's own listeners turn into a resume.
  engine.audio().openDevice(platform::openOpenAl);
  engine.haptics().setDevice([](int ms) { otlakVibrate(ms); });
  mark("audio");

  app->resizeCanvas();
  if (def.autoplay) {
    app->finger_ = std::make_unique<autoplay::BotInput>(
        Screen{std::max(app->input_.width(), 1), std::max(app->input_.height(), 1)});
    engine.setInputSource(app->finger_.get());
  } else {
    app->keys_ = confirmWipe(engine, app->input_);
    engine.setInputSource(app->keys_.get());
  }
  try {
    engine.loadLevelNow(def.level);
  } catch (const std::exception& e) {
    error = "could not load level \"" + def.level + "\": " + e.what();
    return nullptr;
  }
  mark("level");
  if (app->finger_)
    app->bot_ = std::make_unique<autoplay::AutoplayBot>(engine, *app->finger_,
                                                        autoplay::BotDef{.seed = def.seed});
  return app;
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

long long WebApp::syncRequests() const {
  // Looked up each time: the store may have been replaced since start-up.
  const auto* store =
      engine_ ? dynamic_cast<const WebSettingsStore*>(&engine_->settings()) : nullptr;
  return store ? store->syncRequests() : 0;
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
