// Engine frame cost and level loading.

#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/core/Concat.h"
#include "engine/level/Registry.h"
#include "support/BenchSupport.h"

namespace {

class Spinner : public otlak::Behaviour {
 public:
  float angle = 0.0f;
  float speed = 1.0f;
  void update() override {
    angle += speed * deltaTime();
    // One subtraction is enough because a step adds far less than 360: at the level's top speed of
    // 7 and 1/60 s it adds about 0.12.
    if (angle > 360.0f) angle -= 360.0f;
  }
};
void registerSpinner(otlak::Registry& registry) {
  // Binds the JSON key "speed" to the member; angle is not bound, so it starts at 0.
  registry.add<Spinner>("BenchSpinner").field("speed", &Spinner::speed);
}

// Rows of 50 along x, with speeds cycling from 1 to 7: i = 123 gives position (23, 0, 2) and speed
// 5.
nlohmann::json spinnerLevel(int n) {
  nlohmann::json objs = nlohmann::json::array();
  for (int i = 0; i < n; ++i)
    objs.push_back({{"name", otlak::concat("o", std::to_string(i))},
                    {"position", {i % 50, 0, i / 50}},
                    {"components", {{{"type", "BenchSpinner"}, {"speed", 1 + i % 7}}}}});
  return {{"objects", objs}};
}

otlak::EngineDef quiet() { return otlak::bench::engineDef({{"bench spinner", registerSpinner}}); }

void BM_Frame2000Behaviours(benchmark::State& state) {
  otlak::Engine engine(quiet());
  engine.loadLevelFromJson(spinnerLevel(2000), "bench");
  // Run once untimed, so work done only on the first frame stays out of the figure.
  engine.frame(1.0f / 60.0f);
  for (auto _ : state) engine.frame(1.0f / 60.0f);
  state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_Frame2000Behaviours)->Unit(benchmark::kMicrosecond);

void BM_IdleFrame(benchmark::State& state) {
  otlak::Engine engine(quiet());
  // With no objects, what remains is the engine's fixed cost per frame.
  engine.loadLevelFromJson(nlohmann::json{{"objects", nlohmann::json::array()}}, "empty");
  for (auto _ : state) engine.frame(1.0f / 60.0f);
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

void BM_LoadLevel2000Objects(benchmark::State& state) {
  // Declared before the engine, so it is destroyed after it.
  otlak::bench::ScratchDir dir;
  dir.write("levels/big.json", spinnerLevel(2000).dump());
  otlak::EngineDef d = quiet();
  d.assetsDir = dir.path();
  otlak::Engine engine(std::move(d));
  for (auto _ : state) engine.loadLevelNow("big");  // file read + parse + build + awake
}
BENCHMARK(BM_LoadLevel2000Objects)->Unit(benchmark::kMillisecond);

}  // namespace
