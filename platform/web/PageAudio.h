#pragma once
// The web build's sound: Web Audio on the page. The game may run in a worker, where Web Audio does
// not exist, so this backend only says what to play: each clip's samples once, then voice starts,
// stops and moves, the listener, the master gain and pause, which the page's script
// (web/index.html) plays. The same messages serve a game that runs on the page itself.

#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace otlak::platform {

// Opened at the page's first touch or key, once the page has made its AudioContext; never null.
std::unique_ptr<AudioBackend> openPageAudio(std::string& error);

}  // namespace otlak::platform
