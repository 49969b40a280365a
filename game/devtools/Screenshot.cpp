/*
 * Turns each press of A into one numbered capture request, advancing the number whether or not the
 * folder could be made.
 */
#include "game/devtools/Screenshot.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/ScreenCapture.h"

void Screenshot::update() {
  if (!input().keyPressed(otlak::Key::A)) return;
  const std::string name = "screenshot" + std::to_string(shotindex) + ".png";
  std::filesystem::path file = name;  // no data folder: a bare name, the platform's folder
  if (!engine().dataDir().empty()) {
    const std::filesystem::path folder = engine().dataDir() / "screenshots";
    std::error_code ec;
    // The error_code overload reports a failure instead of throwing, so the capture is still
    // requested; an existing folder is no error.
    std::filesystem::create_directories(folder, ec);
    if (ec && !folderReported_) {
      folderReported_ = true;
      log().error("cannot create the screenshot folder " + folder.string() + ": " + ec.message());
    }
    file = folder / name;
  }
  engine().screenCapture().capture(file.string(), supersize);
  ++shotindex;
}
