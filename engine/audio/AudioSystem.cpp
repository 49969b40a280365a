/*
 * Turns clip names into voices on a replaceable backend. The bank in clips.json is read once, on
 * first need; a play looks the name up, synthesises samples if the backend wants them, hands over
 * the clip and starts a voice, with id 0 meaning that nothing started. Mute, pause and the set of
 * uploaded clips are mirrored here so that a new backend can be brought to the same state. Once
 * per frame update() refreshes gain and listener, ticks the sources and then lets the backend do
 * its own work. The recording backend's bookkeeping comes last.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/Engine.h"
#include "engine/audio/AudioSource.h"
#include "engine/graphics/Camera.h"
#include "engine/level/JsonFile.h"
#include "engine/scene/GameObject.h"

namespace otlak {

// Starting with the recorder means backend_ is never null, so the calls below use it unchecked;
// setBackend() keeps this by replacing null with a new recorder.
AudioSystem::AudioSystem(Engine& engine)
    : engine_(&engine), backend_(std::make_unique<RecordingAudioBackend>()) {}

AudioSystem::~AudioSystem() = default;

// ---- backend ----

void AudioSystem::openDevice(const DeviceOpener& open) {
  std::string error;
  // Without an opener, or when it returns null, the silent backend takes over, and the log gives
  // the opener's error text if it left one.
  std::unique_ptr<AudioBackend> device = open ? open(error) : nullptr;
  if (!device) {
    engine_->log().info("audio: no sound device (" +
                        (error.empty() ? std::string("none found") : error) +
                        "); playing silently");
    setBackend(std::make_unique<SilentAudioBackend>());
    return;
  }
  engine_->log().info("audio: " + std::string(device->name()));
  setBackend(std::move(device));
}

void AudioSystem::setBackend(std::unique_ptr<AudioBackend> backend) {
  backend_ = backend ? std::move(backend) : std::make_unique<RecordingAudioBackend>();
  // The new backend knows no clips yet, so each must be added again before its next voice. Samples
  // already synthesised stay in clips_ and are reused.
  uploaded_.clear();
  // Real gains are 0 or 1, so -1 forces applyGain() to send the value instead of taking it as
  // already applied.
  appliedGain_ = -1.0f;
  backend_->setPaused(paused_);
  applyGain();
  if (loaded_) loadClips();
  // Loops belong to sources: they start again on the new backend.
  for (auto& ref : sources_)
    if (AudioSource* s = ref.get()) s->backendChanged();
}

RecordingAudioBackend* AudioSystem::recording() {
  return dynamic_cast<RecordingAudioBackend*>(backend_.get());
}

// ---- clips ----

void AudioSystem::loadClips() {
  // Only the parameters: each clip is synthesised at its first play, so a level load never waits
  // on sounds it may not play.
  if (!loaded_) readBank();
}

void AudioSystem::readBank() {
  // Set before any work, so a missing or refused bank is not read again at every lookup.
  loaded_ = true;
  const auto t0 = std::chrono::steady_clock::now();
  const std::filesystem::path path = engine_->assetsDir() / "audio" / "clips.json";
  const std::string file = path.string();
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    // An assets folder without sounds (a tool's, a test's) is silent, not broken.
    engine_->log().info("audio: no " + file + "; the game plays silently");
    return;
  }
  bankPresent_ = true;
  try {
    // Parsing goes into a local bank, so an error thrown here leaves the members untouched.
    ClipBank bank = parseClipBank(readJsonFile(path, "clips"), file);
    sampleRate_ = bank.sampleRate;
    clickClip_ = std::move(bank.click);
    params_ = std::move(bank.clips);
    for (const auto& [name, p] : params_) {
      // clips_ and params_ get the same keys, which lets prepared() and play() look a found clip
      // up in params_ without a check.
      Clip& c = clips_[name];
      c.name = name;
      c.sampleRate = sampleRate_;
      c.seconds = p.length;
    }
  } catch (const std::exception& e) {
    // The bank is refused whole: one error, then silence without an error for every name.
    engine_->log().error(std::string("audio: ") + e.what());
    bankPresent_ = false;
  }
  clipMs_ +=
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

bool AudioSystem::hasClip(std::string_view name) {
  // Unlike clip(), this asks without logging an error for an unknown name.
  if (!loaded_) readBank();
  return clips_.find(name) != clips_.end();
}

const Clip* AudioSystem::clip(std::string_view name) {
  if (!loaded_) readBank();
  auto it = clips_.find(name);
  if (it != clips_.end()) return &it->second;
  // An unknown name is reported once, and only if a bank was read; without one, every name would
  // be missing.
  if (bankPresent_ &&
      std::find(reportedMissing_.begin(), reportedMissing_.end(), name) == reportedMissing_.end()) {
    reportedMissing_.emplace_back(name);
    engine_->log().error("audio: no clip \"" + std::string(name) + "\" in assets/audio/clips.json");
  }
  return nullptr;
}

const Clip* AudioSystem::prepared(std::string_view name) {
  const Clip* c = clip(name);
  if (!c) return nullptr;
  Clip& mut = clips_.find(name)->second;
  // Samples must exist before addClip() below passes the clip on. Backends that do not want them
  // get the clip with its name and length but no samples.
  if (backend_->wantsSamples() && mut.samples.empty()) {
    const auto t0 = std::chrono::steady_clock::now();
    mut.samples = synthesise(params_.find(name)->second, sampleRate_);
    clipMs_ +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  auto up = uploaded_.find(name);
  if (up == uploaded_.end()) {
    backend_->addClip(mut);
    uploaded_.emplace(std::string(name), true);
  }
  return c;
}

// ---- playing ----

float AudioSystem::nextUnit() {
  std::uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);  // splitmix64
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // Keeps the top 24 bits, as many as a float holds exactly, so the largest result is
  // 16777215/16777216 and 1 is never returned.
  return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

// Loops start even while muted or paused, so they are there when the sound returns. The volume
// test is written as a negation so that NaN is refused along with zero and negative values.
VoiceId AudioSystem::play(std::string_view name, const Vec3& position, const PlayDef& def) {
  // A muted or paused game drops one-shots instead of queueing them for later.
  if ((!def.loop && (!soundOn() || paused_)) || !(def.volume > 0.0f)) return 0;
  const Clip* c = prepared(name);
  if (!c) return 0;
  VoiceDef v;
  v.clip = c;
  v.gain = std::clamp(def.volume, 0.0f, 1.0f);
  const float spread =
      std::clamp(def.pitchSpread + params_.find(name)->second.pitchSpread, 0.0f, 0.9f);
  // Maps the random number to a factor around 1: a spread of 0.1 gives 0.9 up to 1.1. Capping the
  // spread at 0.9 keeps the factor, and so the playback rate, above zero.
  v.pitch = std::clamp(def.pitch, 0.1f, 4.0f) * (1.0f + spread * (2.0f * nextUnit() - 1.0f));
  v.position = position;
  v.spatial = def.spatial;
  v.loop = def.loop;
  return backend_->start(v);
}

VoiceId AudioSystem::play2d(std::string_view name, const PlayDef& def) {
  PlayDef d = def;
  d.spatial = false;
  return play(name, Vec3(0.0f), d);
}

VoiceId AudioSystem::playRising(std::string_view name, const Vec3& position, float volume) {
  const float now = engine_->time().time();
  // A call within kRunWindow of the previous one climbs a step, up to kRunSteps; a later one
  // starts again at 0. Steps count even if play() then drops the sound.
  runStep_ = now - runLast_ <= kRunWindow ? std::min(runStep_ + 1, kRunSteps) : 0;
  runLast_ = now;
  PlayDef d;
  d.volume = volume;
  // Each step is a semitone: step 0 plays at rate 1, step 1 at about 1.059.
  d.pitch = std::pow(2.0f, static_cast<float>(runStep_) / 12.0f);
  return play(name, position, d);
}

void AudioSystem::stop(VoiceId voice) {
  if (voice) backend_->stop(voice);
}

void AudioSystem::moveVoice(VoiceId voice, const Vec3& position) {
  if (voice) backend_->moveVoice(voice, position);
}

void AudioSystem::uiClick() {
  // The click's name comes from the bank, so it is empty until the bank has been read.
  if (!loaded_) readBank();
  if (!clickClip_.empty()) play2d(clickClip_, PlayDef{0.6f});
}

// ---- switch and pause ----

bool AudioSystem::soundOn() const { return engine_->settings().getSwitch(kSoundKey, true); }

void AudioSystem::setSoundOn(bool on) {
  engine_->settings().setInt(kSoundKey, on ? 1 : 0);
  engine_->settings().commit();  // a switch the player flips should survive a crash right after
  applyGain();
}

void AudioSystem::setPaused(bool paused) {
  if (paused_ == paused) return;
  paused_ = paused;
  backend_->setPaused(paused);
}

void AudioSystem::applyGain() {
  const float gain = soundOn() ? 1.0f : 0.0f;
  // Called every frame, so the backend hears about the gain only when it changes.
  if (gain == appliedGain_) return;
  appliedGain_ = gain;
  backend_->setMasterGain(gain);
}

// ---- frame ----

void AudioSystem::update() {
  applyGain();  // the store may have been replaced or wiped since
  // Without a main camera the listener stays where it was.
  if (Camera* cam = Camera::main(engine_->scene())) {
    const Transform& t = cam->transform();
    backend_->setListener(t.position(), t.forward(), t.up());
  }
  const float dt = engine_->time().deltaTime();
  for (auto& ref : sources_)
    if (AudioSource* s = ref.get()) s->tick(dt);
  // Runs after the ticks, so the backend sees this frame's listener, new voices and moves.
  backend_->update();
}

void AudioSystem::add(AudioSource& source) { sources_.emplace_back(&source); }

void AudioSystem::remove(AudioSource& source) {
  // Also drops references whose source is already gone.
  std::erase_if(sources_, [&](const Ref<AudioSource>& r) { return !r || r.get() == &source; });
}

// ---- the recorder ----

VoiceId RecordingAudioBackend::start(const VoiceDef& def) {
  if (!def.clip) return 0;
  // At 4096 entries the oldest 2048 go in one step, so the costly shift happens rarely rather than
  // at every play. counts_ and total_ still include the dropped ones.
  if (plays_.size() >= kKeep) plays_.erase(plays_.begin(), plays_.begin() + kKeep / 2);
  plays_.push_back(Play{def.clip->name, def.gain, def.pitch, def.position, def.spatial, def.loop});
  ++counts_[def.clip->name];
  ++total_;
  const VoiceId id = next_++;
  // One-shots are not tracked as playing, so stop() with their id changes nothing.
  if (def.loop) loops_[id] = def.clip->name;
  return id;
}

void RecordingAudioBackend::stop(VoiceId voice) { loops_.erase(voice); }

int RecordingAudioBackend::count(std::string_view clip) const {
  auto it = counts_.find(clip);
  return it == counts_.end() ? 0 : it->second;
}

void RecordingAudioBackend::clear() {
  // Running loops, gain, pause and listener are kept, so loopsPlaying() still counts loops started
  // earlier.
  plays_.clear();
  counts_.clear();
  total_ = 0;
}

}  // namespace otlak
