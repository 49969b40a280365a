#include "engine/audio/Haptics.h"

#include <algorithm>

#include "engine/settings/SettingsStore.h"

namespace otlak {

bool Haptics::enabled() const { return settings_().getSwitch(kVibrationKey, true); }

void Haptics::setEnabled(bool on) {
  settings_().setInt(kVibrationKey, on ? 1 : 0);
  settings_().commit();  // a switch the player flips should survive a crash right after
}

void Haptics::pulse(int milliseconds) {
  if (!enabled()) return;
  lastMs_ = std::clamp(milliseconds, 1, 1000);
  ++pulses_;
  if (device_) device_(lastMs_);
}

}  // namespace otlak
