#pragma once
// AudioSource: a sound placed on an object. Plays its clip when asked (play(), or by name from a
// button or a scheduled call), on enable, or again and again at a random interval (a cow that moos
// now and then); a looping source follows its object and stops when the object is switched off.
//
// Level fields: "clip" (name in assets/audio/clips.json), "volume" (0..1), "pitch" (playback
// rate), "pitchSpread" (+- fraction, each play), "loop", "spatial" (false: at the listener, for
// ambience), "playOnEnable", "interval" (seconds between repeats while enabled; 0: none) and
// "intervalSpread" (+- seconds on each interval). Timing runs on game time: it waits while the
// game is frozen.

#include <string>

#include "engine/audio/AudioBackend.h"
#include "engine/scene/Component.h"

namespace otlak {

class AudioSource : public Component {
 public:
  std::string clip;
  float volume = 1.0f;
  float pitch = 1.0f;
  float pitchSpread = 0.0f;
  bool loop = false;
  bool spatial = true;
  bool playOnEnable = false;
  float interval = 0.0f;
  float intervalSpread = 0.0f;

  // ---- control ----
  void play();  // a one-shot, or (re)starts the loop; nothing while switched off
  void stop();  // ends the loop
  bool looping() const { return voice_ != 0; }
  int playCount() const { return plays_; }  // plays asked for since creation (muted ones too)

  // ---- engine side ----
  void tick(float dt);    // AudioSystem::update: repeats, and a loop follows its object
  void backendChanged();  // the device changed under a playing loop: start it there again
  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  void scheduleNext();
  VoiceId voice_ = 0;
  float untilNext_ = 0.0f;
  int plays_ = 0;
  bool registered_ = false;
};

}  // namespace otlak
