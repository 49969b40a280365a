/*
 * Flips the sound or vibration switch and writes its state on a label, reading that state from the
 * owning service each time instead of keeping a copy that could go stale.
 */
#include "engine/audio/AudioToggle.h"

#include "engine/Engine.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Haptics.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"

namespace otlak {

std::span<const char* const> otlakEnumNames(AudioSetting) {
  static const char* const kNames[] = {"Sound", "Vibration"};
  return kNames;
}

bool AudioToggle::on() const {
  return setting == AudioSetting::Sound ? engine().audio().soundOn() : engine().haptics().enabled();
}

void AudioToggle::toggle() {
  const bool next = !on();
  if (setting == AudioSetting::Sound)
    engine().audio().setSoundOn(next);
  else
    engine().haptics().setEnabled(next);
  showState();
}

void AudioToggle::onEnable() { showState(); }

void AudioToggle::lateUpdate() { showState(); }

void AudioToggle::showState() {
  Text* label = gameObject().getComponentInChildren<Text>();
  // The switch works without a label.
  if (!label) return;
  const char* what = setting == AudioSetting::Sound ? "SOUND " : "VIBRATE ";
  std::string text = std::string(what) + (on() ? "ON" : "OFF");
  // showState() runs every frame, so the text is assigned only when it differs.
  if (label->text != text) label->text = std::move(text);
}

}  // namespace otlak
