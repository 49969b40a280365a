#pragma once
// AudioSystem: the engine's sound service. Owns the clips (synthesised from
// assets/audio/clips.json, see ClipSynth.h), the backend that plays them, the listener (on the
// main camera) and the player's sound switch. Game code only starts sounds; nothing the game
// decides may read back from here, so a run plays the same with sound on, off or without a device.
//
// Backends: headless runs and tests keep the RecordingAudioBackend the engine starts with; the
// window and the web page open a device through openDevice(), which falls back to silence with
// one log line when there is none.
//
// Saved: "SoundOn" (int, 1 = on; a float row reads by its value) in the settings store, beside
// the game's own values.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/ClipSynth.h"
#include "engine/core/Math.h"
#include "engine/scene/Ref.h"

namespace otlak {

class AudioSource;
class Engine;

struct PlayDef {
  float volume = 1.0f;  // 0..1, times the clip's own level
  float pitch = 1.0f;   // playback rate
  // +- this fraction of pitch, drawn from the audio system's own generator
  float pitchSpread = 0.0f;
  bool spatial = true;  // false: at the listener
  bool loop = false;    // until stop()
};

class AudioSystem {
 public:
  static constexpr const char* kSoundKey = "SoundOn";
  static constexpr float kRunWindow = 0.35f;  // seconds between two plays of a rising run
  static constexpr int kRunSteps = 12;        // semitones a rising run climbs at most

  explicit AudioSystem(Engine& engine);
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // ---- backend ----
  using DeviceOpener = std::function<std::unique_ptr<AudioBackend>(std::string& error)>;
  // Opens a device backend; when the opener returns null, logs one line and plays silently.
  void openDevice(const DeviceOpener& open);
  // Null: a new recorder; voices are dropped
  void setBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend& backend() { return *backend_; }
  RecordingAudioBackend* recording();  // the backend when it is the recorder, else null

  // ---- clips ----
  // Reads clips.json once (its budgets: ClipBudget); a bad file is one logged error and the game
  // plays silently. A clip is synthesised and handed to a device at its first play. Every level
  // load calls it.
  void loadClips();
  bool hasClip(std::string_view name);
  const Clip* clip(std::string_view name);  // null (logged once per name) when unknown
  // Wall time spent reading and synthesising, all told
  double clipMilliseconds() const { return clipMs_; }

  // ---- playing ----
  VoiceId play(std::string_view clip, const Vec3& position,
               const PlayDef& def = {});  // 0: not played
  VoiceId play2d(std::string_view clip, const PlayDef& def = {});
  // A run of quick plays (pickups landing) climbs a semitone each, back to the base after a pause.
  VoiceId playRising(std::string_view clip, const Vec3& position, float volume = 1.0f);
  void stop(VoiceId voice);
  void moveVoice(VoiceId voice, const Vec3& position);
  void uiClick();  // a button was clicked: the clip named by clips.json "ui" / "click"

  // ---- the player's switch and the app's pause ----
  bool soundOn() const;      // read from the settings store, so a restart or a wipe counts
  void setSoundOn(bool on);  // applied at once and saved
  void setPaused(bool paused);
  bool paused() const { return paused_; }

  // ---- engine side ----
  void update();  // frame step 6: listener on the main camera, sources follow their objects
  void add(AudioSource& source);
  void remove(AudioSource& source);
  float nextUnit();  // uniform in [0, 1), the audio system's own generator (never the game's)

 private:
  void readBank();  // clips.json into params_ and clips_, once
  // Synthesised (for a device) and handed to the backend
  const Clip* prepared(std::string_view name);
  void applyGain();

  Engine* engine_;
  std::unique_ptr<AudioBackend> backend_;
  std::map<std::string, Clip, std::less<>> clips_;
  std::map<std::string, ClipParams, std::less<>> params_;
  std::map<std::string, bool, std::less<>> uploaded_;
  std::vector<std::string> reportedMissing_;
  std::vector<Ref<AudioSource>> sources_;
  std::string clickClip_;
  int sampleRate_ = 22050;
  bool loaded_ = false;
  bool bankPresent_ = false;   // clips.json exists: an unknown name is then a data error
  float appliedGain_ = -1.0f;  // what the backend was last told
  bool paused_ = false;
  std::uint64_t rng_ = 0x5EED5EEDull;
  float runLast_ = -1e9f;
  int runStep_ = 0;
  double clipMs_ = 0.0;
};

}  // namespace otlak
