#pragma once
// AudioToggle: the player's sound or vibration switch, for a Button to call ("toggle"). Shows its
// state in the first Text at or below its object ("SOUND ON" / "SOUND OFF", "VIBRATE ON" /
// "VIBRATE OFF") and keeps it in the settings store, so it is applied at once and survives a
// restart.
//
// Level fields: "setting" ("Sound" or "Vibration").

#include <span>

#include "engine/scene/Component.h"

namespace otlak {

enum class AudioSetting { Sound, Vibration };
std::span<const char* const> otlakEnumNames(AudioSetting);

class AudioToggle : public Component {
 public:
  AudioSetting setting = AudioSetting::Sound;

  void toggle();    // flips the switch and its label
  bool on() const;  // the switch as saved
  void onEnable() override;
  void lateUpdate() override;  // the label follows a change made elsewhere (a wipe of the settings)

 private:
  void showState();
};

}  // namespace otlak
