#pragma once
// The drawing a headless `otlak run` does when the renderer is linked in: real screenshots for the
// A key, and a frame written to a PNG. The renderer registers these hooks at start-up
// (app/desktop/RunDrawingHooks.cpp); `otlak run` (app/RunCommand.cpp, which defines setRunDrawing)
// calls them when set, so it builds and runs without the renderer. Nothing here opens a GL context
// until a picture is actually asked for.

#include <string>

namespace otlak {
class Engine;
}

namespace otlak::app {

struct RunDrawing {
  void (*attach)(Engine& engine) = nullptr;      // before the level loads: installs the screen capture
  void (*afterFrame)(Engine& engine) = nullptr;  // after every frame: writes the screenshots asked for
  // Draws the current frame offscreen at the engine's screen size and writes it to `png`; false
  // with the reason (no GL, file not writable) in `error`.
  bool (*captureFrame)(Engine& engine, const std::string& png, std::string& error) = nullptr;
};

bool setRunDrawing(const RunDrawing& drawing);  // the renderer's registration; true
const RunDrawing& runDrawing();                 // all null when no renderer is linked in

}  // namespace otlak::app
