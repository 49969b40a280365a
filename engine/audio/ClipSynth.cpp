/*
 * Turns clip descriptions in JSON into 16-bit samples, in two separate stages. parseClipBank reads
 * each clip through parseClipParams and parseLayer, throwing LevelError at the first bad value,
 * and adds up its cost against ClipBudget. synthesise then mixes one clip's layers into a float
 * buffer with mixLayer, folds a loop's tail into its head and scales the result to the clip's
 * peak. Both stages take their sizes from clipSamples and fadeSamples, so the estimate follows the
 * buffer that is really mixed. Noise and jitter are seeded from the clip's name, not from any
 * shared generator.
 */
#include "engine/audio/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/level/JsonFile.h"
#include "engine/level/LevelError.h"

namespace otlak {

namespace {

constexpr float kTwoPi = 6.28318530718f;
constexpr float kMaxLength = ClipBudget::kMaxSeconds;  // a longer clip is a typo, not a sound

std::string limitText(float lo, float hi) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "expected a number from %g to %g", static_cast<double>(lo),
                static_cast<double>(hi));
  return buf;
}

// Holds references to the JSON object and the file name, so it must not outlive the call that
// built it.
struct Reader {
  const nlohmann::json& j;
  const std::string& file;
  std::string pointer;

  [[noreturn]] void fail(const std::string& key, const std::string& what) const {
    throw LevelError(file, pointer + "/" + key, what);
  }
  // A missing key gives def without a range check, so a default may lie outside lo..hi.
  float number(const std::string& key, float def, float lo, float hi) const {
    if (!j.contains(key)) return def;
    const auto& v = j.at(key);
    if (!v.is_number()) fail(key, "expected a number");
    const std::optional<float> f = finiteFloat(v);
    // Written as a negated "inside" test so that a NaN, which fails every comparison, is refused
    // too.
    if (!f || !(*f >= lo && *f <= hi)) fail(key, limitText(lo, hi));
    return *f;
  }
  // A number, or [from, to].
  void range(const std::string& key, float& from, float& to, float lo, float hi) const {
    if (!j.contains(key)) return;
    const auto& v = j.at(key);
    auto check = [&](const nlohmann::json& x, const std::string& at) {
      if (!x.is_number()) fail(at, "expected a number");
      const std::optional<float> f = finiteFloat(x);
      if (!f || !(*f >= lo && *f <= hi)) fail(at, limitText(lo, hi));
      return *f;
    };
    // Errors inside a pair point at the element, as in "freq/1". An array of any other size falls
    // through to the last branch and is refused.
    if (v.is_array() && v.size() == 2) {
      from = check(v[0], key + "/0");
      to = check(v[1], key + "/1");
    } else if (v.is_number()) {
      // A lone number fills both ends, so a frequency or cutoff given this way stays constant.
      from = to = check(v, key);
    } else {
      fail(key, "expected a number or [from, to]");
    }
  }
};

SynthLayer parseLayer(const nlohmann::json& j, const std::string& file,
                      const std::string& pointer) {
  if (!j.is_object()) throw LevelError(file, pointer, "expected a layer object");
  const Reader r{j, file, pointer};
  SynthLayer l;
  // Checked before value(), which would throw the JSON library's own type error on a non-string
  // instead of a LevelError with the pointer.
  if (j.contains("wave") && !j.at("wave").is_string())
    r.fail("wave", "expected sine, triangle, square, saw or noise");
  const std::string wave = j.value("wave", std::string("sine"));
  static const std::pair<const char*, SynthLayer::Wave> kWaves[] = {
      {"sine", SynthLayer::Wave::Sine},
      {"triangle", SynthLayer::Wave::Triangle},
      {"square", SynthLayer::Wave::Square},
      {"saw", SynthLayer::Wave::Saw},
      {"noise", SynthLayer::Wave::Noise}};
  const auto* w = std::find_if(std::begin(kWaves), std::end(kWaves),
                               [&](const auto& p) { return wave == p.first; });
  if (w == std::end(kWaves))
    r.fail("wave", "expected sine, triangle, square, saw or noise, got \"" + wave + "\"");
  l.wave = w->second;
  r.range("freq", l.freqFrom, l.freqTo, 1.0f, 20000.0f);
  l.start = r.number("start", 0.0f, 0.0f, kMaxLength);
  l.attack = r.number("attack", l.attack, 0.0f, kMaxLength);
  l.hold = r.number("hold", 0.0f, 0.0f, kMaxLength);
  // The minimum above zero keeps the layer's duration positive; mixLayer divides by both the
  // duration and the decay.
  l.decay = r.number("decay", l.decay, 0.001f, kMaxLength);
  l.gain = r.number("gain", 1.0f, 0.0f, 10.0f);
  // Zero means off but lies outside the accepted range, so a filter is turned off only by leaving
  // its key out.
  r.range("lowpass", l.lowpassFrom, l.lowpassTo, 1.0f, 20000.0f);
  r.range("highpass", l.highpassFrom, l.highpassTo, 1.0f, 20000.0f);
  r.range("vibrato", l.vibratoRate, l.vibratoDepth, 0.0f, 100.0f);
  r.range("tremolo", l.tremoloRate, l.tremoloDepth, 0.0f, 100.0f);
  // range() applies one limit to rate and depth alike, so the depth is capped here. Above 1 the
  // tremolo factor in mixLayer would go negative and flip the signal.
  l.tremoloDepth = std::min(l.tremoloDepth, 1.0f);
  // A fraction is cut off: 2.9 plays the layer twice.
  l.repeat =
      static_cast<int>(r.number("repeat", 1.0f, 1.0f, static_cast<float>(ClipBudget::kMaxRepeat)));
  l.every = r.number("every", 0.0f, 0.0f, kMaxLength);
  l.jitter = r.number("jitter", 0.0f, 0.0f, kMaxLength);
  return l;
}

// xorshift32: noise and jitter from the clip's own seed.
struct Noise {
  // Must never be 0: xorshift maps 0 to itself, and next() would return -1 for ever. seedOf
  // guarantees this.
  std::uint32_t s;
  float next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return static_cast<float>(s) / 2147483648.0f - 1.0f;
  }
};

std::uint32_t seedOf(const std::string& name, std::size_t layer) {
  std::uint32_t h = 2166136261u;  // FNV-1a
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  // The number is hashed like one more character, so layers and plays of one clip get different
  // noise.
  h = (h ^ static_cast<std::uint32_t>(layer)) * 16777619u;
  return h ? h : 1u;
}

// Smoothing factor of a one-pole low-pass: 1000 Hz at a rate of 22050 gives about 0.25, the share
// of the gap to the input closed per sample. The cutoff is held below half the sample rate.
float onePole(float cutoff, int sampleRate) {
  return 1.0f - std::exp(-kTwoPi * std::min(cutoff, 0.45f * static_cast<float>(sampleRate)) /
                         static_cast<float>(sampleRate));
}

// Adds one play of a layer to out, starting startAt seconds in. Existing content is kept, so
// layers and repeats may overlap. What runs past the end is cut, and a start beyond the end mixes
// nothing.
void mixLayer(const SynthLayer& l, float startAt, std::uint32_t seed, int sampleRate,
              std::vector<float>& out) {
  // Pitch, filters and modulation move in blocks of kBlock samples (1.5 ms): per-sample exp and
  // sin made an eight-second ambience cost tens of milliseconds at load.
  constexpr std::size_t kBlock = 32;
  const float sr = static_cast<float>(sampleRate);
  const float dur = l.attack + l.hold + l.decay;
  const auto first = static_cast<std::size_t>(startAt * sr);
  const std::size_t count =
      std::min(static_cast<std::size_t>(dur * sr), out.size() > first ? out.size() - first : 0);
  Noise noise{seed};
  float phase = 0.0f, low = 0.0f, highLow = 0.0f;
  float step = 0.0f, aLow = 0.0f, aHigh = 0.0f, trem = 1.0f;
  // The glide is even in pitch, not in Hz: from 440 to 880 the midpoint is 440 * exp(0.693 * 0.5),
  // about 622 Hz. The filter cutoffs below move linearly instead.
  const float glide = l.freqFrom > 0.0f ? std::log(l.freqTo / l.freqFrom) : 0.0f;
  const bool noiseWave = l.wave == SynthLayer::Wave::Noise;
  for (std::size_t i = 0; i < count; ++i) {
    const float t = static_cast<float>(i) / sr;
    if (i % kBlock == 0) {
      const float u = t / dur;  // 0..1 through the layer
      if (!noiseWave) {
        float freq = l.freqFrom * std::exp(glide * u);
        if (l.vibratoRate > 0.0f)
          freq *= 1.0f + l.vibratoDepth * std::sin(kTwoPi * l.vibratoRate * t);
        step = freq / sr;
      }
      if (l.lowpassFrom > 0.0f)
        aLow = onePole(l.lowpassFrom + (l.lowpassTo - l.lowpassFrom) * u, sampleRate);
      if (l.highpassFrom > 0.0f)
        aHigh = onePole(l.highpassFrom + (l.highpassTo - l.highpassFrom) * u, sampleRate);
      if (l.tremoloRate > 0.0f)
        trem = 1.0f - l.tremoloDepth * 0.5f * (1.0f + std::sin(kTwoPi * l.tremoloRate * t));
    }
    float env;
    // With an attack of 0 this test is false from the first sample, so the division never sees a
    // zero.
    if (t < l.attack) {
      env = t / l.attack;
    } else if (t < l.attack + l.hold) {
      env = 1.0f;
    } else {
      const float d = 1.0f - (t - l.attack - l.hold) / l.decay;
      // Halfway through the decay d is 0.5 and the level 0.25.
      env = d * d;
    }
    phase += step;
    // floor also wraps steps that are negative or longer than a cycle, which a vibrato depth above
    // 1 can produce: -0.25 becomes 0.75.
    phase -= std::floor(phase);
    float x;
    switch (l.wave) {
      case SynthLayer::Wave::Sine:
        x = std::sin(kTwoPi * phase);
        break;
      case SynthLayer::Wave::Triangle:
        x = 4.0f * std::abs(phase - 0.5f) - 1.0f;
        break;
      case SynthLayer::Wave::Square:
        x = phase < 0.5f ? 1.0f : -1.0f;
        break;
      case SynthLayer::Wave::Saw:
        x = 2.0f * phase - 1.0f;
        break;
      default:
        x = noise.next();
        break;
    }
    if (l.lowpassFrom > 0.0f) {
      low += aLow * (x - low);
      x = low;
    }
    if (l.highpassFrom > 0.0f) {
      // The high-pass is the signal minus its own low-passed copy. It takes the low-pass's output,
      // so with both set the layer keeps the band between the cutoffs.
      highLow += aHigh * (x - highLow);
      x -= highLow;
    }
    out[first + i] += x * env * trem * l.gain;
  }
}

}  // namespace

ClipParams parseClipParams(const nlohmann::json& j, const std::string& name,
                           const std::string& file, const std::string& pointer) {
  if (!j.is_object()) throw LevelError(file, pointer, "expected a clip object");
  const Reader r{j, file, pointer};
  ClipParams c;
  c.name = name;
  c.length = r.number("length", c.length, 0.01f, kMaxLength);
  c.gain = r.number("gain", c.gain, 0.0f, 1.0f);
  c.pitchSpread = r.number("pitchSpread", 0.0f, 0.0f, 0.5f);
  if (j.contains("loop")) {
    if (!j.at("loop").is_boolean()) r.fail("loop", "expected true or false");
    c.loop = j.at("loop").get<bool>();
  }
  if (!j.contains("layers") || !j.at("layers").is_array() || j.at("layers").empty())
    r.fail("layers", "expected a non-empty array of layers");
  const auto& layers = j.at("layers");
  // Checked before any layer is parsed, so an oversized list costs nothing more.
  if (layers.size() > static_cast<std::size_t>(ClipBudget::kMaxLayers))
    r.fail("layers", std::to_string(layers.size()) + " layers, more than the " +
                         std::to_string(ClipBudget::kMaxLayers) + " a clip may have");
  for (std::size_t i = 0; i < layers.size(); ++i)
    c.layers.push_back(parseLayer(layers[i], file, pointer + "/layers/" + std::to_string(i)));
  return c;
}

ClipBank parseClipBank(const nlohmann::json& j, const std::string& file) {
  if (!j.is_object() || !j.contains("clips") || !j.at("clips").is_object())
    throw LevelError(file, "/clips", "expected an object of clips by name");
  ClipBank bank;
  // The rate has to be known before the clips are read, because their sample counts and work
  // depend on it.
  if (j.contains("sampleRate")) {
    const auto& rate = j.at("sampleRate");
    if (!rate.is_number_integer() || rate.get<std::int64_t>() < 8000 ||
        rate.get<std::int64_t>() > 48000)
      throw LevelError(file, "/sampleRate", "expected a whole number of Hz from 8000 to 48000");
    bank.sampleRate = static_cast<int>(rate.get<std::int64_t>());
  }
  if (j.contains("ui")) {
    const auto& ui = j.at("ui");
    if (!ui.is_object()) throw LevelError(file, "/ui", "expected an object");
    if (ui.contains("click")) {
      if (!ui.at("click").is_string())
        throw LevelError(file, "/ui/click", "expected the name of a clip");
      bank.click = ui.at("click").get<std::string>();
    }
  }
  // Both totals are checked after each clip, so the error names the clip that crossed the limit.
  // The JSON library iterates objects in name order, not file order.
  std::size_t work = 0;
  for (const auto& [name, cj] : j.at("clips").items()) {
    const std::string pointer = "/clips/" + escapePointerToken(name);
    ClipParams c = parseClipParams(cj, name, file, pointer);
    const std::size_t samples = clipSamples(c, bank.sampleRate);
    const std::size_t clipWork = mixWork(c, bank.sampleRate);
    // For scale: a 30 s clip at 22050 Hz has 661500 samples, so six full-length plays (3969000)
    // fit under 4194304 and seven do not.
    if (clipWork > ClipBudget::kMaxClipWork)
      throw LevelError(file, pointer + "/layers",
                       "mixing this clip takes " + std::to_string(clipWork) +
                           " layer samples (plays of each layer times their samples), more "
                           "than the " +
                           std::to_string(ClipBudget::kMaxClipWork) + " one clip may take");
    bank.samples += samples;
    work += clipWork;
    if (bank.samples > ClipBudget::kMaxBankSamples)
      throw LevelError(file, pointer,
                       "the clips up to this one hold " + std::to_string(bank.samples) +
                           " samples, more than the " +
                           std::to_string(ClipBudget::kMaxBankSamples) +
                           " (16 MB of 16-bit sound) a bank may hold");
    if (work > ClipBudget::kMaxBankWork)
      throw LevelError(file, pointer,
                       "mixing the clips up to this one takes " + std::to_string(work) +
                           " layer samples, more than the " +
                           std::to_string(ClipBudget::kMaxBankWork) + " a bank may take");
    bank.clips.emplace(name, std::move(c));
  }
  return bank;
}

namespace {
// The loop's tail, mixed past the end and folded into its head.
std::size_t fadeSamples(const ClipParams& clip, float sr) {
  // At most a quarter of the clip, so the fold never reaches past its end. A 1 s loop at 22050 Hz
  // fades over 5512 samples.
  return clip.loop ? static_cast<std::size_t>(std::min(0.5f, clip.length / 4.0f) * sr) : 0;
}
}  // namespace

std::size_t clipSamples(const ClipParams& clip, int sampleRate) {
  return static_cast<std::size_t>(clip.length * static_cast<float>(sampleRate));
}

std::size_t mixWork(const ClipParams& clip, int sampleRate) {
  const float sr = static_cast<float>(sampleRate);
  const std::size_t span = clipSamples(clip, sampleRate) + fadeSamples(clip, sr);
  std::size_t work = 0;
  for (const SynthLayer& l : clip.layers) {
    // Start times are ignored, so this can exceed what mixLayer really does but not fall short of
    // it. A layer of 0.205 s at 22050 Hz counts 4520 samples, and three repeats 13560.
    const auto sounding = static_cast<std::size_t>((l.attack + l.hold + l.decay) * sr);
    work += static_cast<std::size_t>(l.repeat) * std::min(sounding, span);
  }
  return work;
}

std::vector<std::int16_t> synthesise(const ClipParams& clip, int sampleRate) {
  const float sr = static_cast<float>(sampleRate);
  const std::size_t length = clipSamples(clip, sampleRate);
  const std::size_t fade = fadeSamples(clip, sr);
  std::vector<float> mix(length + fade, 0.0f);
  for (std::size_t li = 0; li < clip.layers.size(); ++li) {
    const SynthLayer& l = clip.layers[li];
    // Jitter has its own generator, apart from the noise of each play.
    Noise jitter{seedOf(clip.name, li + 1000)};
    for (int k = 0; k < l.repeat; ++k) {
      // The draw is mapped from -1..1 to 0..jitter, so it only delays: with every 0.1 and jitter
      // 0.05, play k = 2 starts 0.2 to 0.25 s after start.
      const float at =
          l.start + static_cast<float>(k) * l.every + l.jitter * 0.5f * (jitter.next() + 1.0f);
      mixLayer(l, at, seedOf(clip.name, li * 64 + static_cast<std::size_t>(k)), sampleRate, mix);
    }
  }
  // The first output sample is mix[length], the one that naturally follows the last sample kept,
  // so the wrap is continuous. The head then fades in as the tail fades out. This must run before
  // the resize, which drops the tail.
  for (std::size_t i = 0; i < fade; ++i) {
    const float w = static_cast<float>(i) / static_cast<float>(fade);
    mix[i] = mix[i] * w + mix[length + i] * (1.0f - w);
  }
  mix.resize(length);
  float peak = 0.0f;
  for (float v : mix) peak = std::max(peak, std::abs(v));
  // Layer gains therefore matter only relative to each other. With a peak of 2.0 and a gain of 0.8
  // the loudest sample becomes 26214. A silent mix gets scale 0 instead of a division by zero.
  const float scale = peak > 0.0f ? clip.gain * 32767.0f / peak : 0.0f;
  std::vector<std::int16_t> out(length);
  for (std::size_t i = 0; i < length; ++i)
    out[i] = static_cast<std::int16_t>(std::clamp(std::lround(mix[i] * scale), -32767l, 32767l));
  return out;
}

}  // namespace otlak
