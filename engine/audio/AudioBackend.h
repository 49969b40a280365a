#pragma once
// AudioBackend: where the AudioSystem's voices go. A device backend (OpenAL, in platform/) mixes
// them into a sound card; the recorder keeps what was asked for, so headless runs and tests can
// read which sound played and how often; the silent backend drops everything.
//
// Called on the main thread only, by the AudioSystem.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace otlak {

// A synthesised clip: mono 16-bit samples. Owned by the AudioSystem for the engine's life.
struct Clip {
  std::string name;
  int sampleRate = 22050;
  std::vector<std::int16_t>
      samples;  // empty until synthesised (recording backends never need them)
  float seconds = 0.0f;
};

using VoiceId = std::uint32_t;  // 0: no voice

struct VoiceDef {
  const Clip* clip = nullptr;  // must outlive the voice
  float gain = 1.0f;           // linear, 0..1
  float pitch = 1.0f;          // playback rate, 1 = as synthesised
  Vec3 position{0.0f};         // world, when spatial
  bool spatial = true;         // false: plays at the listener (HUD, ambience)
  bool loop = false;           // plays until stopped
};

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual std::string_view name() const = 0;
  virtual bool wantsSamples() const { return false; }  // true: clips are synthesised before addClip
  virtual void addClip(const Clip& /*clip*/) {}        // once per clip, before its first voice
  virtual VoiceId start(const VoiceDef& def) = 0;      // 0 when no voice is free
  virtual void stop(VoiceId /*voice*/) {}
  virtual void moveVoice(VoiceId /*voice*/, const Vec3& /*position*/) {}
  virtual void setListener(const Vec3& /*position*/, const Vec3& /*forward*/, const Vec3& /*up*/) {}
  virtual void setMasterGain(float /*gain*/) {}  // 0 mutes, loops keep their place
  virtual void setPaused(bool /*paused*/) {}     // the whole device: hidden page, iconified window
  virtual void update() {}                       // once per frame: retire finished voices
};

// Plays nothing; used when no device could be opened.
class SilentAudioBackend : public AudioBackend {
 public:
  std::string_view name() const override { return "silent"; }
  VoiceId start(const VoiceDef&) override { return 0; }
};

// Keeps every voice asked for: the default backend of headless runs and tests.
class RecordingAudioBackend : public AudioBackend {
 public:
  struct Play {
    std::string clip;
    float gain, pitch;
    Vec3 position;
    bool spatial, loop;
  };
  static constexpr std::size_t kKeep = 4096;  // most recent plays kept; counts cover them all

  std::string_view name() const override { return "recording"; }
  VoiceId start(const VoiceDef& def) override;
  void stop(VoiceId voice) override;
  void setMasterGain(float gain) override { masterGain_ = gain; }
  void setPaused(bool paused) override { paused_ = paused; }
  void setListener(const Vec3& position, const Vec3&, const Vec3&) override {
    listener_ = position;
  }

  // ---- for tests ----
  int count(std::string_view clip) const;  // voices started with this clip
  int total() const { return total_; }
  const std::vector<Play>& plays() const { return plays_; }  // oldest first, at most kKeep
  int loopsPlaying() const { return static_cast<int>(loops_.size()); }
  float masterGain() const { return masterGain_; }
  bool paused() const { return paused_; }
  const Vec3& listener() const { return listener_; }
  void clear();

 private:
  std::vector<Play> plays_;
  std::map<std::string, int, std::less<>> counts_;
  std::map<VoiceId, std::string> loops_;
  int total_ = 0;
  VoiceId next_ = 1;
  float masterGain_ = 1.0f;
  bool paused_ = false;
  Vec3 listener_{0.0f};
};

}  // namespace otlak
