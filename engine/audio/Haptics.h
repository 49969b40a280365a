#pragma once
// Haptics: short vibrations for the moments a phone player should feel (a counted hit, a catch, a
// sale, an upgrade). The app plugs in the device (the browser's Vibration API); without one a
// pulse is only counted, which is what headless runs and tests read.
//
// Saved: "VibrationOn" (int, 1 = on; a float row reads by its value) in the settings store,
// beside the game's own values.

#include <functional>

namespace otlak {

class SettingsStore;

class Haptics {
 public:
  static constexpr const char* kVibrationKey = "VibrationOn";

  explicit Haptics(std::function<SettingsStore&()> settings) : settings_(std::move(settings)) {}

  void pulse(int milliseconds);  // nothing while switched off; 1..1000 ms
  bool enabled() const;          // read from the settings store
  void setEnabled(bool on);      // saved at once

  // The device: called with the clamped length of each pulse that is not switched off.
  void setDevice(std::function<void(int)> device) { device_ = std::move(device); }

  // ---- for tests ----
  int pulses() const { return pulses_; }  // pulses sent to the device (or that would have been)
  int lastMilliseconds() const { return lastMs_; }

 private:
  std::function<SettingsStore&()> settings_;
  std::function<void(int)> device_;
  int pulses_ = 0;
  int lastMs_ = 0;
};

}  // namespace otlak
