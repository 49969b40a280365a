// One frame of level 1 at the heaviest moment the game has: a fishing catch (sixteen fish and a
// splash, every 1.2 s, as the rod's cycle gives them), milk bottles being collected from a pen
// and bottles being sold at the car, all at once. And, for comparison, a frame with the farmer
// standing idle. Each frame is timed on its own; the counters give the median and the 99th
// percentile in microseconds (the plain time is the mean).
//
// The same heaviest frame with a sound device (OpenAL Soft's null output, which mixes on its own
// thread as a sound card would) reports the main thread's time inside the audio backend per
// frame; and the clip bank's synthesis, which the first level load of a program pays once.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "game/gathering/OltaKod.h"
#include "game/pool/KobbelManager.h"
#include "game/pool/KobbelPool.h"
#include "game/state/GameData.h"
#if OTLAK_HAS_RENDER
#include "platform/OpenAlAudio.h"
#endif
#include "support/BenchSupport.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

otlak::GameObject& need(otlak::Engine& e, const char* path) {
  otlak::GameObject* o = e.scene().find(path);
  if (!o) throw std::runtime_error(std::string("level1 has no ") + path);
  return *o;
}

// Times every call into the backend it wraps: the audio's share of the main thread.
class TimedBackend : public otlak::AudioBackend {
 public:
  explicit TimedBackend(std::unique_ptr<otlak::AudioBackend> inner) : inner_(std::move(inner)) {}
  std::string_view name() const override { return inner_->name(); }
  bool wantsSamples() const override { return inner_->wantsSamples(); }
  void addClip(const otlak::Clip& c) override {
    timed([&] { inner_->addClip(c); });
  }
  otlak::VoiceId start(const otlak::VoiceDef& d) override {
    otlak::VoiceId v = 0;
    timed([&] { v = inner_->start(d); });
    return v;
  }
  void stop(otlak::VoiceId v) override {
    timed([&] { inner_->stop(v); });
  }
  void moveVoice(otlak::VoiceId v, const otlak::Vec3& p) override {
    timed([&] { inner_->moveVoice(v, p); });
  }
  void setListener(const otlak::Vec3& p, const otlak::Vec3& f, const otlak::Vec3& u) override {
    timed([&] { inner_->setListener(p, f, u); });
  }
  void setMasterGain(float g) override {
    timed([&] { inner_->setMasterGain(g); });
  }
  void setPaused(bool p) override {
    timed([&] { inner_->setPaused(p); });
  }
  void update() override {
    timed([&] { inner_->update(); });
  }
  double takeMicros() { return std::exchange(us_, 0.0); }

 private:
  template <class F>
  void timed(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    us_ += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
  }
  std::unique_ptr<otlak::AudioBackend> inner_;
  double us_ = 0.0;
};

// OpenAL Soft's null output: a real device without a sound card. Null where OpenAL is not linked.
std::unique_ptr<otlak::AudioBackend> nullOutputDevice(std::string& error) {
#if OTLAK_HAS_RENDER
  ::setenv("ALSOFT_DRIVERS", "null", 1);
  return otlak::platform::openOpenAl(error);
#else
  error = "built without OpenAL";
  return nullptr;
#endif
}

// Level 1 with a fresh in-memory save, a few frames in; optionally with a timed sound device.
std::unique_ptr<otlak::Engine> levelOne(TimedBackend** timed = nullptr) {
  auto e = std::make_unique<otlak::Engine>(otlak::bench::engineDef());
  if (timed) {
    std::string error;
    auto device = nullOutputDevice(error);
    if (!device) throw std::runtime_error("no OpenAL null output: " + error);
    auto t = std::make_unique<TimedBackend>(std::move(device));
    *timed = t.get();
    e->audio().setBackend(std::move(t));
  }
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
    us.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
  }
  report(state, us);
  if (e.log().errorCount() > 0) state.SkipWithError(e.log().errors().front().c_str());
}

// The farmer stands in the sell area selling carried milk (a bottle to the car every 0.15 s);
// bottles leave pen 1's milk box at the same pace; every 72 frames the rod meets the pond.
void heaviestFrame(benchmark::State& state, TimedBackend* timed, std::unique_ptr<otlak::Engine> e) {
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
  std::vector<double> audioUs;
  if (timed) timed->takeMicros();
  timeFrames(state, *e, [&](long long frame) {
    if (timed && frame > 0) audioUs.push_back(timed->takeMicros());  // the frame before this one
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
  if (timed && !audioUs.empty()) {
    double sum = 0.0;
    for (double v : audioUs) sum += v;
    state.counters["audio_mean_us"] = sum / static_cast<double>(audioUs.size());
    std::sort(audioUs.begin(), audioUs.end());
    state.counters["audio_p99_us"] =
        audioUs[std::min(audioUs.size() - 1, audioUs.size() * 99 / 100)];
    state.counters["audio_max_us"] = audioUs.back();
  }
}

void BM_Level1HeaviestFrame(benchmark::State& state) { heaviestFrame(state, nullptr, levelOne()); }
BENCHMARK(BM_Level1HeaviestFrame)->Unit(benchmark::kMicrosecond)->Iterations(6000);

void BM_Level1HeaviestFrameWithSound(benchmark::State& state) {
  TimedBackend* timed = nullptr;
  std::unique_ptr<otlak::Engine> e;
  try {
    e = levelOne(&timed);
  } catch (const std::exception& ex) {
    state.SkipWithError(ex.what());
    for (auto _ : state) {
    }
    return;
  }
  heaviestFrame(state, timed, std::move(e));
}
BENCHMARK(BM_Level1HeaviestFrameWithSound)->Unit(benchmark::kMicrosecond)->Iterations(6000);

// What sound adds to the most expensive level load: the first of a program with a device, which
// reads the bank, synthesises the short clips and level 1's ambience.
void BM_Level1FirstLoadClips(benchmark::State& state) {
  struct WantsSamples : otlak::SilentAudioBackend {
    bool wantsSamples() const override { return true; }
  };
  std::vector<double> ms;
  for (auto _ : state) {
    state.PauseTiming();
    otlak::Engine e(otlak::bench::engineDef());
    e.audio().setBackend(std::make_unique<WantsSamples>());
    state.ResumeTiming();
    e.loadLevelNow("level1");
    ms.push_back(e.audio().clipMilliseconds());
  }
  std::sort(ms.begin(), ms.end());
  state.counters["clips_median_ms"] = ms[ms.size() / 2];
  state.counters["clips_max_ms"] = ms.back();
}
BENCHMARK(BM_Level1FirstLoadClips)->Unit(benchmark::kMillisecond)->Iterations(20);

// A kB of the process's memory from /proc/self/status ("VmHWM", "VmRSS"); 0 when unknown.
long statusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  return 0;
}

// The largest bank the clips budgets let through (twelve 30 s clips: 7.9 M samples, 15.9 MB, and
// 14.5 M layer samples of mixing), every clip played once on a device: the memory it takes at its
// peak, over the process's before, and the time spent making it.
void BM_ClipBankAtBudget(benchmark::State& state) {
  struct WantsSamples : otlak::SilentAudioBackend {
    bool wantsSamples() const override { return true; }
  };
  otlak::bench::ScratchDir dir;
  std::string clips = R"({"sampleRate": 22050, "clips": {)";
  for (int i = 0; i < 12; ++i) {
    std::string layers = R"({"wave": "noise", "decay": 30, "lowpass": 900})";
    for (int l = 1; l < (i < 2 ? 6 : 1); ++l) layers += R"(, {"wave": "saw", "decay": 30})";
    clips += std::string(i ? ", " : "") + "\"c" + std::to_string(i) +
             R"(": {"length": 30, "layers": [)" + layers + "]}";
  }
  dir.write("audio/clips.json", clips + "}}");
  long peakKb = 0;
  double ms = 0.0;
  for (auto _ : state) {
    otlak::EngineDef def = otlak::bench::engineDef();
    def.assetsDir = dir.path();
    otlak::Engine e(std::move(def));
    e.audio().setBackend(std::make_unique<WantsSamples>());
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from here
    const long before = statusKb("VmRSS");
    for (int i = 0; i < 12; ++i) e.audio().play2d("c" + std::to_string(i));
    peakKb = std::max(peakKb, statusKb("VmHWM") - before);
    ms = e.audio().clipMilliseconds();
    if (e.log().errorCount() > 0) state.SkipWithError(e.log().errors().front().c_str());
  }
  state.counters["peak_MB"] = static_cast<double>(peakKb) / 1024.0;
  state.counters["synth_ms"] = ms;
}
BENCHMARK(BM_ClipBankAtBudget)->Unit(benchmark::kMillisecond)->Iterations(3);

// The farmer standing in the middle of the farm, nothing happening but the HUD and production.
void BM_Level1IdleFrame(benchmark::State& state) {
  auto e = levelOne();
  timeFrames(state, *e, [](long long) {});
}
BENCHMARK(BM_Level1IdleFrame)->Unit(benchmark::kMicrosecond)->Iterations(6000);

}  // namespace
