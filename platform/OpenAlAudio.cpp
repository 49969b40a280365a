#include "platform/OpenAlAudio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <dlfcn.h>

#include <cstdlib>
#include <map>
#include <vector>

namespace otlak::platform {

namespace {

constexpr int kVoices = 24;  // at once; the oldest one-shot gives way
// World units at full level: the camera's height over the farmer
constexpr float kReferenceDistance = 150.0f;
// Past this distance the level stops falling instead of reaching silence: with the default rolloff
// it is 150 / distance, so 0.5 at 300 units and about 0.17 from 900 on.
constexpr float kMaxDistance = 900.0f;

using DevicePauseFn = void (*)(ALCdevice*);

class OpenAlBackend : public AudioBackend {
 public:
  OpenAlBackend(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    slots_.resize(kVoices);
    for (Slot& s : slots_) {
      alGenSources(1, &s.source);
      alSourcef(s.source, AL_REFERENCE_DISTANCE, kReferenceDistance);
      alSourcef(s.source, AL_MAX_DISTANCE, kMaxDistance);
    }
    if (alcIsExtensionPresent(device_, "ALC_SOFT_pause_device")) {
      pause_ = reinterpret_cast<DevicePauseFn>(alcGetProcAddress(device_, "alcDevicePauseSOFT"));
      resume_ = reinterpret_cast<DevicePauseFn>(alcGetProcAddress(device_, "alcDeviceResumeSOFT"));
    }
  }

  ~OpenAlBackend() override {
    // Sources go before buffers, because OpenAL refuses to delete a buffer still attached to a
    // source; both need the context, which goes after them.
    for (Slot& s : slots_) {
      alSourceStop(s.source);
      alDeleteSources(1, &s.source);
    }
    for (auto& [name, buffer] : buffers_) alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context_);
    alcCloseDevice(device_);
  }

  std::string_view name() const override { return "OpenAL"; }
  bool wantsSamples() const override { return true; }

  void addClip(const Clip& clip) override {
    // The first clip under a name stays; an empty one gets no buffer, so starting it returns 0.
    if (clip.samples.empty() || buffers_.count(clip.name)) return;
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    // Mono matters here: OpenAL does not position stereo buffers in space. The size is in bytes,
    // two per sample.
    alBufferData(buffer, AL_FORMAT_MONO16, clip.samples.data(),
                 static_cast<ALsizei>(clip.samples.size() * sizeof(std::int16_t)), clip.sampleRate);
    buffers_[clip.name] = buffer;
  }

  VoiceId start(const VoiceDef& def) override {
    if (!def.clip) return 0;
    auto buffer = buffers_.find(def.clip->name);
    if (buffer == buffers_.end()) return 0;
    Slot* slot = freeSlot();
    if (!slot) return 0;
    const ALuint s = slot->source;
    // A source's buffer cannot be changed while it plays or is paused, and the slot may come from
    // a one-shot being cut off.
    alSourceStop(s);
    alSourcei(s, AL_BUFFER, static_cast<ALint>(buffer->second));
    alSourcef(s, AL_GAIN, def.gain);
    alSourcef(s, AL_PITCH, def.pitch);
    alSourcei(s, AL_LOOPING, def.loop ? AL_TRUE : AL_FALSE);
    // A non-spatial voice sits at the listener's own position, so it keeps full level wherever the
    // listener moves.
    alSourcei(s, AL_SOURCE_RELATIVE, def.spatial ? AL_FALSE : AL_TRUE);
    const Vec3 p = def.spatial ? def.position : Vec3(0.0f);
    alSource3f(s, AL_POSITION, p.x, p.y, -p.z);
    alSourcePlay(s);
    // Ids are not reused when a slot is, so an old id cannot stop or move the sound that replaced
    // it.
    slot->voice = next_++;
    slot->loop = def.loop;
    slot->startedAt = ++starts_;
    return slot->voice;
  }

  void stop(VoiceId voice) override {
    if (Slot* s = find(voice)) {
      alSourceStop(s->source);
      s->voice = 0;
    }
  }

  void moveVoice(VoiceId voice, const Vec3& p) override {
    if (Slot* s = find(voice)) alSource3f(s->source, AL_POSITION, p.x, p.y, -p.z);
  }

  // The engine's world is left-handed (+z forward); OpenAL's is right-handed: z flips.
  void setListener(const Vec3& p, const Vec3& f, const Vec3& u) override {
    alListener3f(AL_POSITION, p.x, p.y, -p.z);
    const ALfloat orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
    alListenerfv(AL_ORIENTATION, orientation);
  }

  void setMasterGain(float gain) override { alListenerf(AL_GAIN, gain); }

  void setPaused(bool paused) override {
    if (pause_ && resume_) {
      (paused ? pause_ : resume_)(device_);  // on the web: suspends / resumes the AudioContext
      return;
    }
    // Without the device extension each source is paused by itself; finished and stopped ones are
    // left alone, so resuming does not replay them.
    for (Slot& s : slots_) {
      ALint state = 0;
      alGetSourcei(s.source, AL_SOURCE_STATE, &state);
      if (paused && state == AL_PLAYING) alSourcePause(s.source);
      if (!paused && state == AL_PAUSED) alSourcePlay(s.source);
    }
  }

 private:
  struct Slot {
    ALuint source = 0;
    // 0 marks a slot as free. A one-shot that ends by itself keeps its id until the slot is taken
    // again.
    VoiceId voice = 0;
    bool loop = false;
    unsigned long long startedAt = 0;
  };

  Slot* find(VoiceId voice) {
    // Free slots hold 0, so searching for it would return one of them.
    if (!voice) return nullptr;
    for (Slot& s : slots_)
      if (s.voice == voice) return &s;
    return nullptr;
  }

  // A slot that has finished, else the oldest one-shot; loops are never cut.
  Slot* freeSlot() {
    // Stays null when all slots hold loops, and start then returns 0. Otherwise, with one-shots
    // numbered 7, 5 and 9 all still sounding, 5 is given up.
    Slot* oldest = nullptr;
    for (Slot& s : slots_) {
      if (s.voice == 0) return &s;
      if (s.loop) continue;
      ALint state = 0;
      alGetSourcei(s.source, AL_SOURCE_STATE, &state);
      // A paused one-shot still has sound left to play, so it counts as busy.
      if (state != AL_PLAYING && state != AL_PAUSED) return &s;
      if (!oldest || s.startedAt < oldest->startedAt) oldest = &s;
    }
    return oldest;
  }

  ALCdevice* device_;
  ALCcontext* context_;
  std::vector<Slot> slots_;
  std::map<std::string, ALuint> buffers_;
  DevicePauseFn pause_ = nullptr;
  DevicePauseFn resume_ = nullptr;
  VoiceId next_ = 1;
  unsigned long long starts_ = 0;
};

// ALSA prints each failed attempt of OpenAL's probe (no card, no default device) to stderr; the
// one line the engine logs says it all. OpenAL Soft loads libasound itself at run time, so its
// error handler is set through the same library, loaded here only for the probe.
using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
extern "C" void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

class QuietAlsa {
 public:
  QuietAlsa() : lib_(dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL)) {
    if (lib_)
      set_ = reinterpret_cast<int (*)(AlsaErrorHandler)>(dlsym(lib_, "snd_lib_error_set_handler"));
    if (set_) set_(quietAlsa);
  }
  ~QuietAlsa() {
    if (set_) set_(nullptr);  // ALSA's own handler again
    if (lib_) dlclose(lib_);
  }
  QuietAlsa(const QuietAlsa&) = delete;
  QuietAlsa& operator=(const QuietAlsa&) = delete;

 private:
  void* lib_;
  int (*set_)(AlsaErrorHandler) = nullptr;
};

}  // namespace

std::unique_ptr<AudioBackend> openOpenAl(std::string& error) {
  // OpenAL Soft's own "(EE)" lines for the backends it tries; read once, when it starts. The
  // user's setting wins.
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  ALCdevice* device = nullptr;
  {
    [[maybe_unused]] const QuietAlsa quiet{};
    device = alcOpenDevice(nullptr);
  }
  if (!device) {
    error = "OpenAL found no output device";
    return nullptr;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || !alcMakeContextCurrent(context)) {
    error = "OpenAL could not create a context on its device";
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return nullptr;
  }
  return std::make_unique<OpenAlBackend>(device, context);
}

}  // namespace otlak::platform
