// Saved settings costs on the frame: a set (memory only) and a commit of a frame's worth of keys.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/settings/SqliteSettingsStore.h"

namespace {

// A store on a fresh file in its own temp folder, removed afterwards.
class BenchStore {
 public:
  BenchStore() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "otlak-bench-settings-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    log_.setEcho(false);
    store = otlak::SqliteSettingsStore::open(dir_ / "settings.db", log_);
    if (!store->persistent()) throw std::runtime_error("no persistent store in " + dir_.string());
  }
  ~BenchStore() {
    store.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::unique_ptr<otlak::SqliteSettingsStore> store;

 private:
  std::filesystem::path dir_;
  otlak::Log log_;
};

std::vector<std::string> keys(int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back("GameData.Field" + std::to_string(i));
  return out;
}

// One set on an existing key among 30, with no commit (the store only marks the key dirty).
void BM_SettingsSet(benchmark::State& state) {
  BenchStore b;
  const auto names = keys(30);
  for (const auto& k : names) b.store->setInt(k, 0);
  b.store->commit();
  std::int32_t v = 0;
  std::size_t i = 0;
  for (auto _ : state) {
    b.store->setInt(names[i], ++v);
    if (++i == names.size()) i = 0;
  }
  benchmark::DoNotOptimize(b.store->getInt(names[0], 0));
}
BENCHMARK(BM_SettingsSet);

void setThirty(otlak::SqliteSettingsStore& store, const std::vector<std::string>& names,
               std::int32_t v) {
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k % 2)
      store.setFloat(names[k], static_cast<float>(v) * 0.5f);
    else
      store.setInt(names[k], v);
  }
}

// Commit of 30 dirty keys (half int, half float) in one transaction on a WAL file, at once as at a
// level change or a pause: with the checkpoint into the main file that follows it.
void BM_SettingsCommit30(benchmark::State& state) {
  BenchStore b;
  const auto names = keys(30);
  std::int32_t v = 0;
  for (auto _ : state) {
    state.PauseTiming();
    setThirty(*b.store, names, ++v);
    state.ResumeTiming();
    b.store->commit();
  }
  if (b.store->dirty()) state.SkipWithError("commit failed");
}
BENCHMARK(BM_SettingsCommit30)->Unit(benchmark::kMicrosecond);

// The same 30 keys committed by the frame loop every 0.25 s of play: a checkpoint comes with
// every 120th commit (30 s); the counter gives the dearest single commit.
void BM_SettingsCommit30DuringPlay(benchmark::State& state) {
  BenchStore b;
  const auto names = keys(30);
  std::int32_t v = 0;
  double now = 0.0, worstUs = 0.0;
  b.store->commitIfDue(now);
  for (auto _ : state) {
    state.PauseTiming();
    setThirty(*b.store, names, ++v);
    now += 0.25;
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    b.store->commitIfDue(now);
    worstUs = std::max(
        worstUs,
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  if (b.store->dirty()) state.SkipWithError("commit failed");
  state.counters["max_us"] = worstUs;
}
BENCHMARK(BM_SettingsCommit30DuringPlay)->Unit(benchmark::kMicrosecond)->Iterations(2400);

}  // namespace
