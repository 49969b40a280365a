#pragma once
// The sound device: OpenAL Soft on the desktop, Emscripten's OpenAL on WebAudio in the browser.
// Lives here, not in the engine, so the engine and every headless program stay free of devices:
// only `otlak play` and the web page open one.

#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace otlak::platform {

// The default device, or null with the reason in error (no sound card, no server, a browser
// without WebAudio). The AudioSystem then plays silently after one log line.
std::unique_ptr<AudioBackend> openOpenAl(std::string& error);

}  // namespace otlak::platform
