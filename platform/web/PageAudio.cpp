#include "platform/web/PageAudio.h"

#include <emscripten.h>

#include <algorithm>
#include <optional>
#include <set>
#include <vector>

namespace otlak::platform {

namespace {

// Each call is a message to the page, in call order (Module.otlakAudio in otlak-web.js; played by
// web/index.html).
EM_JS(void, otlakAudioClip, (const char* name, int rate, const std::int16_t* samples, int count), {
  Module["otlakAudio"]({
    op : "clip",
    name : UTF8ToString(name),
    rate : rate,
    samples : HEAP16.slice(samples >> 1, (samples >> 1) + count)
  });
});
EM_JS(void, otlakAudioStart,
      (unsigned voice, const char* clip, float gain, float pitch, float x, float y, float z,
       int spatial, int loop),
      {
        Module["otlakAudio"]({
          op : "start",
          voice : voice,
          clip : UTF8ToString(clip),
          gain : gain,
          pitch : pitch,
          position : [ x, y, z ],
          spatial : !!spatial,
          loop : !!loop
        });
      });
EM_JS(void, otlakAudioStop, (unsigned voice),
      { Module["otlakAudio"]({op : "stop", voice : voice}); });
EM_JS(void, otlakAudioMove, (unsigned voice, float x, float y, float z), {
  Module["otlakAudio"]({op : "move", voice : voice, position : [ x, y, z ]});
});
EM_JS(
    void, otlakAudioListener,
    (float x, float y, float z, float fx, float fy, float fz, float ux, float uy, float uz), {
      Module["otlakAudio"](
          {op : "listener", position : [ x, y, z ], forward : [ fx, fy, fz ], up : [ ux, uy, uz ]});
    });
EM_JS(void, otlakAudioGain, (float gain), { Module["otlakAudio"]({op : "gain", gain : gain}); });
EM_JS(void, otlakAudioPause, (int paused),
      { Module["otlakAudio"]({op : "pause", paused : !!paused}); });

constexpr int kVoices = 24;  // at once, as on the desktop; the oldest one-shot gives way

class PageAudioBackend : public AudioBackend {
 public:
  std::string_view name() const override { return "WebAudio"; }
  bool wantsSamples() const override { return true; }

  void addClip(const Clip& clip) override {
    if (clip.samples.empty() || !sent_.insert(clip.name).second) return;
    otlakAudioClip(clip.name.c_str(), clip.sampleRate, clip.samples.data(),
                   static_cast<int>(clip.samples.size()));
  }

  VoiceId start(const VoiceDef& def) override {
    if (!def.clip || !sent_.count(def.clip->name)) return 0;
    const double now = emscripten_get_now();
    retire(now);
    if (voices_.size() >= static_cast<std::size_t>(kVoices)) {
      // The page cannot be asked whether a sound has ended, so a one-shot counts until its length
      // has passed; the oldest of them makes room, loops are never cut.
      auto oldest =
          std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.loop; });
      if (oldest == voices_.end()) return 0;
      otlakAudioStop(oldest->id);
      voices_.erase(oldest);
    }
    const VoiceId id = next_++;
    // The engine's world is left-handed (+z forward); Web Audio's is right-handed: z flips.
    const Vec3 p = def.spatial ? def.position : Vec3(0.0f);
    otlakAudioStart(id, def.clip->name.c_str(), def.gain, def.pitch, p.x, p.y, -p.z,
                    def.spatial ? 1 : 0, def.loop ? 1 : 0);
    const double ms = 1000.0 * def.clip->seconds / std::max(def.pitch, 0.01f);
    voices_.push_back(Voice{id, def.loop, now + ms, p});
    return id;
  }

  void stop(VoiceId voice) override {
    auto it = find(voice);
    if (it == voices_.end()) return;
    otlakAudioStop(voice);
    voices_.erase(it);
  }

  // The engine says where things are every frame; each call is a message and a few automation
  // events on the page's main thread, so only a change is sent.
  void moveVoice(VoiceId voice, const Vec3& p) override {
    auto it = find(voice);
    if (it == voices_.end() || it->at == p) return;
    it->at = p;
    otlakAudioMove(voice, p.x, p.y, -p.z);
  }

  void setListener(const Vec3& p, const Vec3& f, const Vec3& u) override {
    if (listener_ && listener_->at == p && listener_->forward == f && listener_->up == u) return;
    listener_ = Listener{p, f, u};
    otlakAudioListener(p.x, p.y, -p.z, f.x, f.y, -f.z, u.x, u.y, -u.z);
  }

  void setMasterGain(float gain) override { otlakAudioGain(gain); }
  void setPaused(bool paused) override { otlakAudioPause(paused ? 1 : 0); }

 private:
  struct Voice {
    VoiceId id;
    bool loop;
    double endsAt;  // emscripten_get_now() milliseconds; loops never end
    Vec3 at;        // where the page has it
  };
  struct Listener {
    Vec3 at, forward, up;
  };

  std::vector<Voice>::iterator find(VoiceId voice) {
    return std::find_if(voices_.begin(), voices_.end(),
                        [voice](const Voice& v) { return v.id == voice; });
  }

  // A paused page lets time pass without playing: a one-shot may then be counted as ended while
  // the page still holds it, which only lets one more voice start.
  void retire(double now) {
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [now](const Voice& v) { return !v.loop && v.endsAt <= now; }),
                  voices_.end());
  }

  std::set<std::string> sent_;        // clips the page has
  std::vector<Voice> voices_;         // oldest first
  std::optional<Listener> listener_;  // as the page has it; none sent yet
  VoiceId next_ = 1;
};

}  // namespace

std::unique_ptr<AudioBackend> openPageAudio(std::string&) {
  return std::make_unique<PageAudioBackend>();
}

}  // namespace otlak::platform
