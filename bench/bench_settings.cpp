// Saved settings costs on the frame: a set (memory only) and a commit of a frame's worth of keys.

#include <benchmark/benchmark.h>
#include <stdlib.h>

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

// Commit of 30 dirty keys (half int, half float) in one transaction on a WAL file.
void BM_SettingsCommit30(benchmark::State& state) {
  BenchStore b;
  const auto names = keys(30);
  std::int32_t v = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++v;
    for (std::size_t k = 0; k < names.size(); ++k) {
      if (k % 2)
        b.store->setFloat(names[k], static_cast<float>(v) * 0.5f);
      else
        b.store->setInt(names[k], v);
    }
    state.ResumeTiming();
    b.store->commit();
  }
  if (b.store->dirty()) state.SkipWithError("commit failed");
}
BENCHMARK(BM_SettingsCommit30)->Unit(benchmark::kMicrosecond);

}  // namespace
