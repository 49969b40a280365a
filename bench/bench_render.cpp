// Cost of drawing one frame with whatever GL the machine has (Mesa's llvmpipe on a machine without
// a GPU).
// - BM_RenderFrame: offscreen, the 3D pass, the HUD and glFinish, no read-back, of a fixture farm
//   of a few hundred objects and of level 1.
// - BM_WindowFrame: level 1 in a real window (needs a display: run under xvfb-run), a whole frame
//   of the play loop: events, the game's frame, drawing and the swap, with vsync off so the figure
//   is the frame's cost, not the wait for the display. The last argument 1 draws as the play loop
//   does (only what changed, where the window keeps its back buffer; no swap when nothing did),
//   0 the whole frame every time.
// - BM_Overlays: level 1 offscreen at 540 x 960 with the first-run overlays (hints, pops, zone
//   markings) on and off; the difference is what they cost.
// Counters per frame: draw calls, mesh instances drawn and left out, blob shadows, bytes uploaded
// and GL state changes.

#include <benchmark/benchmark.h>

#if OTLAK_HAS_RENDER

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/core/Concat.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/physics/Collider.h"
#include "platform/GameWindow.h"
#include "platform/OffscreenGlContext.h"
#include "render/FrameRenderer.h"
#include "render/Framebuffer.h"
#include "render/Gl.h"
#include "support/BenchSupport.h"

#if OTLAK_HAS_X11
#include <X11/Xlib.h>  // last: its macros (None, Bool, Status) would reach the headers above
#endif

namespace {

using nlohmann::json;

json mesh(const std::string& kind, std::initializer_list<float> rgba) {
  return {
      {"type", "MeshRenderer"},
      {"mesh", kind},
      {"color", json::array({rgba.begin()[0], rgba.begin()[1], rgba.begin()[2], rgba.begin()[3]})}};
}

// The components as a list of their own: a braced single json would be taken for a copy of it,
// not an array of one, and the level would be refused.
json object(const std::string& name, std::initializer_list<float> pos,
            std::initializer_list<float> scale, std::initializer_list<json> componentList,
            json children = json::array()) {
  json components = json::array();
  for (const json& c : componentList) components.push_back(c);
  return {{"name", name},
          {"position", json::array({pos.begin()[0], pos.begin()[1], pos.begin()[2]})},
          {"scale", json::array({scale.begin()[0], scale.begin()[1], scale.begin()[2]})},
          {"components", std::move(components)},
          {"children", std::move(children)}};
}

json rectText(const std::string& name, const std::string& text, float x, float y, float w, float h,
              int size) {
  return {
      {"name", name},
      {"components",
       {{{"type", "RectTransform"},
         {"anchorMin", {0, 1}},
         {"anchorMax", {0, 1}},
         {"pivot", {0, 1}},
         {"offset", {x, -y}},
         {"size", {w, h}}},
        {{"type", "Text"}, {"text", text}, {"fontSize", size}, {"alignment", "MiddleCenter"}}}}};
}

// A farm-sized scene: ground, fences, trees, tufts, animals, the farmer, a particle burst and a
// HUD.
json fixtureLevel() {
  json objs = json::array();
  objs.push_back({{"name", "Main Camera"},
                  {"tag", "MainCamera"},
                  {"position", {0, 16, -16}},
                  {"rotation", {45, 0, 0}},
                  {"components", {{{"type", "Camera"}}}}});
  objs.push_back(
      object("ground", {0, -0.5f, 0}, {80, 1, 80}, {mesh("box", {0.45f, 0.72f, 0.32f, 1})}));
  for (int i = 0; i < 40; ++i) {  // fences round four pens
    const float x = -20.0f + static_cast<float>(i % 10) * 4.5f, z = i < 20 ? 8.0f : 16.0f;
    objs.push_back(object("fence" + std::to_string(i), {x, 0.5f, z + (i % 2) * 4.0f}, {4, 1, 0.2f},
                          {mesh("box", {0.6f, 0.42f, 0.25f, 1})}));
  }
  for (int i = 0; i < 40; ++i) {  // trees: a trunk and a crown
    const float x = -30.0f + static_cast<float>(i % 8) * 8.0f,
                z = -30.0f + static_cast<float>(i / 8) * 3.0f;
    objs.push_back(object("tree" + std::to_string(i), {x, 1, z}, {0.6f, 2, 0.6f},
                          {mesh("cylinder", {0.45f, 0.3f, 0.2f, 1})},
                          json::array({object("crown", {0, 1.2f, 0}, {4, 1.2f, 4},
                                              {mesh("cone", {0.2f, 0.55f, 0.25f, 1})})})));
  }
  for (int i = 0; i < 160; ++i) {  // grass tufts
    const float x = -15.0f + static_cast<float>(i % 16) * 2.0f,
                z = -12.0f + static_cast<float>(i / 16) * 1.8f;
    objs.push_back(object("tuft" + std::to_string(i), {x, 0.4f, z}, {0.8f, 0.8f, 0.8f},
                          {mesh("cone", {0.3f, 0.8f, 0.3f, 1})}));
  }
  for (int i = 0; i < 4; ++i) {  // animals
    const float x = -15.0f + static_cast<float>(i) * 10.0f;
    objs.push_back(object("cow" + std::to_string(i), {x, 1, 12}, {2.5f, 1.6f, 1.4f},
                          {mesh("capsule", {0.95f, 0.95f, 0.9f, 1})},
                          json::array({object("head", {0.6f, 0.5f, 0}, {0.4f, 0.5f, 0.6f},
                                              {mesh("sphere", {0.3f, 0.2f, 0.2f, 1})})})));
  }
  objs.push_back(object("farmer", {0, 1, 0}, {1, 1, 1}, {mesh("capsule", {0.2f, 0.4f, 0.9f, 1})},
                        json::array({object("head", {0, 0.8f, 0}, {0.6f, 0.6f, 0.6f},
                                            {mesh("sphere", {0.95f, 0.8f, 0.6f, 1})}),
                                     object("axe", {0.6f, 0.2f, 0.3f}, {0.1f, 0.8f, 0.1f},
                                            {mesh("box", {0.5f, 0.5f, 0.5f, 1})})})));
  objs.push_back(object("burst", {2, 1, 2}, {1, 1, 1},
                        {{{"type", "ParticleEffect"},
                          {"count", 200},
                          {"lifetime", 5.0f},
                          {"speed", 2.0f},
                          {"playOnEnable", true}}}));
  json hud = json::array();
  for (int i = 0; i < 12; ++i)
    hud.push_back(rectText("label" + std::to_string(i), "Money " + std::to_string(i * 137),
                           20.0f + static_cast<float>(i % 3) * 350.0f,
                           40.0f + static_cast<float>(i / 3) * 90.0f, 330, 80, 48));
  objs.push_back({{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", hud}});
  return {{"objects", objs}};
}

struct Setup {
  std::unique_ptr<otlak::platform::OffscreenGlContext> context;
  std::unique_ptr<otlak::platform::GameWindow> window;
  std::unique_ptr<otlak::Engine> engine;
  std::unique_ptr<otlak::render::FrameRenderer> renderer;
  std::unique_ptr<otlak::render::Framebuffer> target;
  std::string error;
  ~Setup() {  // GL objects go while their context lives
    renderer.reset();
    target.reset();
  }
};

// The zone markings: the meshes lying in a trigger zone (its frame, icon and number).
void hideZoneMarkings(otlak::Engine& engine) {
  for (otlak::MeshRenderer* r : engine.scene().findObjectsOfType<otlak::MeshRenderer>()) {
    const otlak::Transform* zone = r->transform().parent();
    if (!zone) continue;
    const auto* c = zone->gameObject().getComponent<otlak::Collider>();
    if (c && c->isTrigger) r->setEnabled(false);
  }
}

struct Options {
  bool window = false;
  bool overlays = false;
  int samples = -1;  // the window's multisampling (WindowDef::samples)
};

bool prepare(Setup& s, const std::string& level, int width, int height, Options o = {}) {
  if (o.window) {
    otlak::platform::WindowDef def;
    def.width = width;
    def.height = height;
    def.vsync = false;
    def.samples = o.samples;
    def.title = "bench_render";
    s.window = otlak::platform::GameWindow::open(def, s.error);
    if (!s.window) return false;
    s.window->framebufferSize(width, height);
  } else {
    s.context = otlak::platform::OffscreenGlContext::create(s.error);
    if (!s.context) return false;
  }
  s.engine = std::make_unique<otlak::Engine>(otlak::bench::engineDef());
  s.engine->input().setScreen(otlak::Screen{width, height});
  s.engine->setOverlaysShown(o.overlays);
  try {
    if (level == "fixture")
      s.engine->loadLevelFromJson(fixtureLevel(), "fixture");
    else
      s.engine->loadLevelNow(level);
  } catch (const std::exception& e) {
    s.error = e.what();
    return false;
  }
  for (int i = 0; i < 30; ++i) s.engine->frame(1.0f / 60.0f);
  std::string warning;
  s.renderer = otlak::render::FrameRenderer::create(s.engine->assetsDir(), s.error, warning);
  if (!s.renderer) return false;
  if (o.window) return true;
  s.target = otlak::render::Framebuffer::create(width, height, s.error);
  return s.target != nullptr;
}

void report(benchmark::State& state, const otlak::render::FrameStats& st) {
  state.counters["draw_calls"] = st.drawCalls();
  state.counters["instances"] = st.scene.instances;
  state.counters["culled"] = st.scene.culled;
  state.counters["shadows"] = st.scene.shadows;
  state.counters["uploaded_bytes"] = static_cast<double>(st.uploadedBytes());
  state.counters["state_changes"] = st.stateChanges();
}

bool levelExists(benchmark::State& state, const std::string& level) {
  if (level == "fixture" ||
      std::filesystem::exists(otlak::Engine::findAssetsDir() / "levels" / (level + ".json")))
    return true;
  state.SkipWithError((level + " does not exist yet").c_str());
  return false;
}

void BM_RenderFrame(benchmark::State& state, const std::string& level) {
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  if (!levelExists(state, level)) return;
  Setup s;
  if (!prepare(s, level, w, h)) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  for (auto _ : state) {
    s.target->bind();
    s.renderer->render(*s.engine, w, h);
    glFinish();
  }
  report(state, s.renderer->stats());
}

// An X server whose last client leaves resets itself, and a window opened meanwhile finds its
// connection reset by the server: Xvfb, between two repetitions that each open a window. One
// connection held for the whole run keeps the server up.
void holdDisplay() {
#if OTLAK_HAS_X11
  [[maybe_unused]] static Display* const held = XOpenDisplay(nullptr);
#endif
}

void BM_WindowFrame(benchmark::State& state, const std::string& level) {
  int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  if (!levelExists(state, level)) return;
  holdDisplay();
  Setup s;
  if (!prepare(s, level, w, h,
               {.window = true, .overlays = true, .samples = static_cast<int>(state.range(2))})) {
    state.SkipWithError(otlak::concat("no window: ", s.error).c_str());
    return;
  }
  s.window->framebufferSize(w, h);
  GLint samples = 0;
  glGetIntegerv(GL_SAMPLES, &samples);
  const bool playLoop = state.range(3) != 0;
  const bool kept = playLoop && s.window->keepBackBuffer();
  s.renderer->redrawChangedOnly(kept);
  state.SetLabel(otlak::concat(
      std::to_string(w), " x ", std::to_string(h), " pixels, ", std::to_string(samples),
      " samples, ", playLoop ? (kept ? "changes only" : "when changed") : "every frame"));
  double passes = 0, pixels = 0;
  for (auto _ : state) {
    s.window->pollEvents();
    s.engine->frame(1.0f / 60.0f);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    bool drawn = true;
    if (playLoop)
      drawn = s.renderer->renderIfChanged(*s.engine, w, h);
    else
      s.renderer->render(*s.engine, w, h);
    if (drawn) s.window->showParts(s.renderer->drawnParts());
    passes += s.renderer->stats().passes;
    pixels += static_cast<double>(s.renderer->stats().drawnPixels);
  }
  report(state, s.renderer->stats());
  // Averages over the run: how much of the window a frame redrew, in how many parts.
  state.counters["passes"] = benchmark::Counter(passes, benchmark::Counter::kAvgIterations);
  state.counters["drawn_share"] =
      benchmark::Counter(pixels / (static_cast<double>(w) * h), benchmark::Counter::kAvgIterations);
}

void BM_Overlays(benchmark::State& state) {
  const bool on = state.range(0) != 0;
  const int w = 540, h = 960;
  Setup s;
  if (!prepare(s, "level1", w, h, {.overlays = on})) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  if (!on) hideZoneMarkings(*s.engine);
  for (auto _ : state) {
    s.engine->frame(1.0f / 60.0f);
    s.target->bind();
    s.renderer->render(*s.engine, w, h);
    glFinish();
  }
  state.SetLabel(on ? "overlays on" : "overlays off");
  report(state, s.renderer->stats());
}

}  // namespace

BENCHMARK_CAPTURE(BM_RenderFrame, fixture, std::string("fixture"))
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_RenderFrame, level1, std::string("level1"))
    ->Args({540, 960})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK_CAPTURE(BM_WindowFrame, level1, std::string("level1"))
    ->Args({54, 96, 4, 0})
    ->Args({54, 96, 0, 0})
    ->Args({54, 96, 0, 1})
    ->Args({540, 960, 4, 0})
    ->Args({540, 960, 0, 0})
    ->Args({540, 960, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Overlays)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

#else

// Built without the renderer: nothing to measure.
static void BM_RenderFrame(benchmark::State& state) {
  state.SkipWithError("built without the renderer");
}
BENCHMARK(BM_RenderFrame);

#endif
