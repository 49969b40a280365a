// Pool costs during play: one Spawn + Despawn from an item of 200, and the burst of eight "Ot"
// pieces that every tool hit throws, with their enable callbacks.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "game/pool/KobbelManager.h"
#include "game/pool/KobbelPool.h"
#include "support/BenchSupport.h"

namespace {

// An engine on a temporary assets folder holding the given templates, removed afterwards.
class BenchLevel {
 public:
  using Templates = std::vector<std::pair<std::string, std::string>>;
  explicit BenchLevel(const Templates& templates) {
    for (const auto& [name, json] : templates) dir_.write("templates/" + name + ".json", json);
    otlak::EngineDef def = otlak::bench::engineDef();
    def.assetsDir = dir_.path();
    engine = std::make_unique<otlak::Engine>(std::move(def));
  }
  KobbelPool& pool() {
    return KobbelManager::Instance(engine->scene()).KobbelPools()["KobbelPool"];
  }

  otlak::bench::ScratchDir dir_;  // outlives the engine
  std::unique_ptr<otlak::Engine> engine;
};

// Spawn then return one member of an item of 200, with `inUse` lower members held out, so the
// scans have that many members to pass.
void BM_SpawnDespawn(benchmark::State& state) {
  BenchLevel b(BenchLevel::Templates{
      {"Cube", R"({"name": "Cube", "components": [{"type": "DelayedDespawn"}]})"}});
  b.engine->loadLevelFromJson(
      nlohmann::json::parse(R"({"objects": [{"name": "KobbelPool", "components": [
      {"type": "KobbelPool", "templateSpawns": [{"name": "TestCube", "template": "template:Cube",
       "preloadAmount": 200, "reparent": true}]}]}]})"),
      "bench");
  KobbelPool& pool = b.pool();
  for (int i = 0; i < state.range(0); ++i) pool.Spawn("TestCube");
  for (auto _ : state) {
    otlak::GameObject& m = pool.Spawn("TestCube", otlak::Vec3(1, 2, 3));
    pool.Despawn("TestCube", m);
  }
}
BENCHMARK(BM_SpawnDespawn)->Arg(0)->Arg(100)->Arg(199);

// The eight "Ot" pieces of one tool hit, spawned as the axe does (registry lookup before each
// spawn, position and rotation), with their enable callbacks: the piece's launch and the body and
// collider joining the physics world. Returning them is not timed.
void BM_OtBurst(benchmark::State& state) {
  BenchLevel b(BenchLevel::Templates{{"Ot", R"({"name": "Ot", "components": [
      {"type": "Rigidbody", "drag": 5}, {"type": "BoxCollider", "size": [0.2, 0.2, 0.2]},
      {"type": "DespawnExample"}]})"}});
  b.engine->loadLevelFromJson(nlohmann::json::parse(R"({"objects": [{"name": "farmer"},
      {"name": "KobbelPool", "components": [{"type": "KobbelPool", "templateSpawns": [
        {"name": "Ot", "template": "template:Ot", "preloadAmount": 40, "reparent": true}]}]}]})"),
                              "bench");
  otlak::Scene& scene = b.engine->scene();
  otlak::GameObject* pieces[8];
  for (auto _ : state) {
    for (int i = 0; i < 8; ++i) {
      KobbelPool& pool = KobbelManager::Instance(scene).KobbelPools()["KobbelPool"];
      pieces[i] = &pool.Spawn("Ot", otlak::Vec3(1, 5, 2), otlak::Vec3(10.0f * i, 20, 30));
    }
    state.PauseTiming();
    for (otlak::GameObject* p : pieces) b.pool().Despawn("Ot", *p);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OtBurst);

}  // namespace
