#pragma once
// ClipSynth: the game's sounds are made, not recorded. Each clip is a few layers (an oscillator or
// noise, a pitch glide, an envelope, filters) described in assets/audio/clips.json and mixed into
// mono 16-bit samples at load time, so no sound file ships and the web download stays small.
//
// A layer: "wave" (sine, triangle, square, saw, noise), "freq" (Hz, or [from, to] glided over the
// layer), "start" (s), "attack", "hold" and "decay" (s; a linear rise, full level, then a
// quadratic fall to silence at start + attack + hold + decay), "gain", "lowpass" / "highpass" (Hz,
// or [from, to]), "vibrato" ([rate Hz, depth as a fraction of freq]), "tremolo" ([rate Hz, depth
// 0..1]), "repeat" and "every" (the layer again, every seconds later; "jitter" randomises that by
// up to the given seconds, from the clip's own seed). A clip: "length" (s), "gain" (peak after
// normalising, 0..1), "loop" (the tail is crossfaded into the head so the loop has no click),
// "pitchSpread" (+- fraction on every play, so repeated hits do not sound machine-made), "layers".

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace otlak {

struct SynthLayer {
  enum class Wave { Sine, Triangle, Square, Saw, Noise };
  Wave wave = Wave::Sine;
  float freqFrom = 440.0f, freqTo = 440.0f;
  float start = 0.0f, attack = 0.005f, hold = 0.0f, decay = 0.2f, gain = 1.0f;
  float lowpassFrom = 0.0f, lowpassTo = 0.0f;    // 0: off
  float highpassFrom = 0.0f, highpassTo = 0.0f;  // 0: off
  float vibratoRate = 0.0f, vibratoDepth = 0.0f;
  float tremoloRate = 0.0f, tremoloDepth = 0.0f;
  int repeat = 1;
  float every = 0.0f, jitter = 0.0f;
};

struct ClipParams {
  std::string name;
  float length = 0.5f;  // seconds
  float gain = 0.8f;    // peak
  bool loop = false;
  float pitchSpread = 0.0f;  // +- fraction on every play, on top of the caller's
  std::vector<SynthLayer> layers;
};

// What a clips file may ask for, so that a bank fits a phone and no clip stalls the game: each is
// checked when the file is read, and a file over one is refused naming the pointer and the limit.
struct ClipBudget {
  static constexpr float kMaxSeconds = 30.0f;  // a clip's length and every time in a layer
  static constexpr int kMaxLayers = 16;        // layers in one clip
  static constexpr int kMaxRepeat = 64;        // plays of one layer
  // 16-bit samples of every clip together: 16 MiB, about 6 minutes at 22050 Hz.
  static constexpr std::size_t kMaxBankSamples = std::size_t{8} << 20;
  // Layer samples mixed for one clip (each play of each layer, as long as it sounds within the
  // clip): at about 10 ns each, a clip is made in under 50 ms, the whole bank in under 200 ms.
  static constexpr std::size_t kMaxClipWork = std::size_t{4} << 20;
  static constexpr std::size_t kMaxBankWork = std::size_t{16} << 20;
};

// The bank of assets/audio/clips.json: {"sampleRate": Hz, "ui": {"click": clip}, "clips": {...}}.
struct ClipBank {
  int sampleRate = 22050;  // 8000..48000
  std::string click;       // the clip a button click plays; "" for none
  std::map<std::string, ClipParams, std::less<>> clips;
  std::size_t samples = 0;  // of every clip together, at sampleRate
};

// Reads one clip; throws LevelError naming file, pointer and what was wrong.
ClipParams parseClipParams(const nlohmann::json& j, const std::string& name,
                           const std::string& file, const std::string& pointer);
// Reads a whole bank and checks it against ClipBudget; throws LevelError as above.
ClipBank parseClipBank(const nlohmann::json& j, const std::string& file);

// Samples synthesise() returns for the clip, and the layer samples it mixes to make them.
std::size_t clipSamples(const ClipParams& clip, int sampleRate);
std::size_t mixWork(const ClipParams& clip, int sampleRate);

// Mixes the clip at sampleRate; the same params give the same samples on every machine.
std::vector<std::int16_t> synthesise(const ClipParams& clip, int sampleRate);

}  // namespace otlak
