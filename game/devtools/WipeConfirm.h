#pragma once
// A player's window and page ask before Delete wipes the farm: the first press shows the prompt,
// only a second one within three seconds reaches the game. `otlak run` timelines are not wrapped.

#include <memory>

#include "engine/input/ConfirmedKey.h"

inline constexpr const char* kWipePrompt = "Press Delete again to wipe this farm";
inline constexpr double kWipeSeconds = 3.0;

inline std::unique_ptr<otlak::ConfirmedKey> confirmWipe(otlak::Engine& engine,
                                                        otlak::InputSource& source) {
  return std::make_unique<otlak::ConfirmedKey>(engine, source, otlak::Key::Delete, kWipePrompt,
                                               kWipeSeconds);
}
