/*
 * Ties a scene component's lifecycle to the audio system: awake() registers it,
 * AudioSystem::update() ticks it from then on, and onDestroy() takes it off the list. One-shots
 * are started and forgotten. Only a loop's id is kept in voice_, so stop() and the position
 * updates in tick() reach loops alone.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/GameObject.h"

namespace otlak {

void AudioSource::awake() {
  if (!registered_) {
    engine().audio().add(*this);
    registered_ = true;
  }
  // A clip name that is not in the bank is a data error worth one line at load, not at first play.
  if (!clip.empty()) engine().audio().clip(clip);
}

void AudioSource::onEnable() {
  if (playOnEnable) play();
  scheduleNext();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() {
  stop();
  if (registered_) engine().audio().remove(*this);
  registered_ = false;
}

void AudioSource::play() {
  if (!isActiveAndEnabled() || clip.empty()) return;
  ++plays_;
  AudioSystem& audio = engine().audio();
  PlayDef def;
  def.volume = volume;
  def.pitch = pitch;
  def.pitchSpread = pitchSpread;
  def.spatial = spatial;
  def.loop = loop;
  if (loop) {
    // voice_ holds one id, so the old loop must end before the id is overwritten.
    stop();
    voice_ = audio.play(clip, transform().position(), def);
  } else {
    audio.play(clip, transform().position(), def);
  }
}

void AudioSource::stop() {
  if (voice_) engine().audio().stop(voice_);
  voice_ = 0;
}

void AudioSource::scheduleNext() {
  if (!(interval > 0.0f)) return;
  const float spread = std::max(0.0f, intervalSpread);
  // Interval 4 with spread 1 gives 3 to 5 seconds.
  untilNext_ = std::max(0.05f, interval + spread * (2.0f * engine().audio().nextUnit() - 1.0f));
}

void AudioSource::tick(float dt) {
  if (!isActiveAndEnabled()) return;
  if (voice_ && spatial) engine().audio().moveVoice(voice_, transform().position());
  if (interval > 0.0f && dt > 0.0f) {
    untilNext_ -= dt;
    if (untilNext_ <= 0.0f) {
      play();
      scheduleNext();
    }
  }
}

void AudioSource::backendChanged() {
  if (voice_ == 0) return;
  // Cleared first, so the stop() inside play() cannot send the old backend's id to the new one.
  voice_ = 0;
  play();
}

}  // namespace otlak
