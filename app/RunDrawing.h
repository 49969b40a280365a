#pragma once
// The drawing a headless `otlak run` or `otlak autoplay` does when the renderer is built: real
// screenshots for the A key, and a frame written to a PNG. app/main.cpp hands the commands
// glRunDrawing() (app/desktop/RunDrawingHooks.cpp) in such a build, all null hooks otherwise; the
// commands call the hooks that are set. Nothing here opens a GL context until a picture is asked
// for.

#include <string>

namespace otlak {
class Engine;
}

namespace otlak::app {

struct RunDrawing {
  void (*attach)(Engine& engine) = nullptr;  // before the level loads: installs the screen capture
  // After every frame: writes the screenshots asked for
  void (*afterFrame)(Engine& engine) = nullptr;
  // Draws the current frame offscreen at the engine's screen size and writes it to `png`; false
  // with the reason (no GL, file not writable) in `error`.
  bool (*captureFrame)(Engine& engine, const std::string& png, std::string& error) = nullptr;
};

}  // namespace otlak::app
