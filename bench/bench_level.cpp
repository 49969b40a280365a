// One frame of level 1 at the heaviest moment the game has: a fishing catch (sixteen fish and a
// splash, every 1.2 s, as the rod's cycle gives them), milk bottles being collected from a pen
// and bottles being sold at the car, all at once. And, for comparison, a frame with the farmer
// standing idle. Each frame is timed on its own; the counters give the median and the 99th
// percentile in microseconds (the plain time is the mean).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

#include "engine/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "game/gathering/OltaKod.h"
#include "game/pool/KobbelManager.h"
#include "game/pool/KobbelPool.h"
#include "game/state/GameData.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

otlak::GameObject& need(otlak::Engine& e, const char* path) {
  otlak::GameObject* o = e.scene().find(path);
  if (!o) throw std::runtime_error(std::string("level1 has no ") + path);
  return *o;
}

// Level 1 with a fresh in-memory save, a few frames in.
std::unique_ptr<otlak::Engine> levelOne() {
  otlak::EngineDef def;
  def.echoLog = false;
  auto e = std::make_unique<otlak::Engine>(std::move(def));
  e->loadLevelNow("level1");
  for (int i = 0; i < 10; ++i) e->frame(kDt);
  return e;
}

void report(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["median_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

template <class Each>
void timeFrames(benchmark::State& state, otlak::Engine& e, Each each) {
  std::vector<double> us;
  us.reserve(1 << 16);
  long long frame = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    each(frame++);
    e.frame(kDt);
    us.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  report(state, us);
  if (e.log().errorCount() > 0) state.SkipWithError(e.log().errors().front().c_str());
}

// The farmer stands in the sell area selling carried milk (a bottle to the car every 0.15 s);
// bottles leave pen 1's milk box at the same pace; every 72 frames the rod meets the pond.
void BM_Level1HeaviestFrame(benchmark::State& state) {
  auto e = levelOne();
  otlak::GameObject& farmer = need(*e, "/farmer");
  otlak::GameObject& sellArea = need(*e, "/sellArea");
  otlak::GameObject& milkbox = need(*e, "/milkbox");
  auto* rod = need(*e, "/farmer/rodHit").getComponent<OltaKod>();
  auto* pond = need(*e, "/Havuz").getComponent<otlak::SphereCollider>();
  if (!rod || !pond) throw std::runtime_error("level1's rod or pond is not wired");
  farmer.transform().setPosition(sellArea.getComponent<otlak::BoxCollider>()->worldCenter());
  GameData::Hayvan1 = 0;
  GameData::Sutsayisi = 1.0e6f;
  for (int i = 0; i < 120; ++i) e->frame(kDt);  // the farmer stops, the first sales leave
  KobbelPool& pool = KobbelManager::Instance(e->scene()).KobbelPools()["KobbelPool"];
  auto inUse = [&pool](const char* item) {
    int n = 0;
    for (const otlak::ObjectRef& m : pool.spawns.at(item)) n += m && m->activeSelf();
    return n;
  };
  const int soldBefore = GameData::Satilansut;
  double bottles = 0.0, fish = 0.0, frames = 0.0;
  timeFrames(state, *e, [&](long long frame) {
    if (frame % 9 == 0) pool.Spawn("Milk", milkbox.transform().position(), otlak::Vec3(0, 120, 0));
    if (frame % 72 == 0) {
      GameData::Otsayisi = 0.0f;  // the catch fills the bag; keep it from closing the rod's window
      rod->onTriggerEnter(*pond);
    }
    bottles += inUse("Milk");
    fish += inUse("Balik") + inUse("Balik2");
    frames += 1.0;
  });
  // What the moment held, on average per frame, and that the car really bought.
  state.counters["bottles"] = bottles / std::max(frames, 1.0);
  state.counters["fish"] = fish / std::max(frames, 1.0);
  state.counters["sold"] = GameData::Satilansut - soldBefore;
}
BENCHMARK(BM_Level1HeaviestFrame)->Unit(benchmark::kMicrosecond)->Iterations(6000);

// The farmer standing in the middle of the farm, nothing happening but the HUD and production.
void BM_Level1IdleFrame(benchmark::State& state) {
  auto e = levelOne();
  timeFrames(state, *e, [](long long) {});
}
BENCHMARK(BM_Level1IdleFrame)->Unit(benchmark::kMicrosecond)->Iterations(6000);

}  // namespace
