// Animation and interface costs per frame: many animators posing their parts, and the button hit
// test the steering asks every frame.

#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Concat.h"
#include "engine/ui/Canvas.h"

namespace {

otlak::EngineDef quiet() {
  otlak::EngineDef d;
  d.echoLog = false;
  return d;
}

// n objects whose animator plays the shipped pop-up sample (a scale clip on the object itself).
void BM_AnimatorsAdvance(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  otlak::Engine engine(quiet());
  nlohmann::json objs = nlohmann::json::array();
  for (int i = 0; i < n; ++i)
    objs.push_back({{"name", otlak::concat("a", std::to_string(i))},
                    {"components", {{{"type", "Animator"}, {"controller", "test_popup"}}}}});
  engine.loadLevelFromJson({{"objects", objs}}, "bench");
  for (auto _ : state) engine.animation().update(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AnimatorsAdvance)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// A HUD of n buttons under one canvas, asked for the button under a point.
void BM_ButtonHitTest(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  otlak::Engine engine(quiet());
  nlohmann::json buttons = nlohmann::json::array();
  for (int i = 0; i < n; ++i)
    buttons.push_back({{"name", otlak::concat("b", std::to_string(i))},
                       {"components",
                        {{{"type", "RectTransform"},
                          {"anchorMin", {0, 0}},
                          {"anchorMax", {0, 0}},
                          {"offset", {100 + (i % 8) * 120, 100 + (i / 8) * 120}},
                          {"size", {100, 100}}},
                         {{"type", "Button"}}}}});
  engine.loadLevelFromJson(
      {{"objects",
        {{{"name", "ui"}, {"components", {{{"type", "Canvas"}}}}, {"children", buttons}}}}},
      "bench");
  float x = 0.0f;
  for (auto _ : state) {
    x = x > 1000.0f ? 0.0f : x + 7.0f;
    benchmark::DoNotOptimize(otlak::Canvas::buttonAt(engine.scene(), otlak::Vec2(x, 500.0f)));
  }
}
BENCHMARK(BM_ButtonHitTest)->Arg(40)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
