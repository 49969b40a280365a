#pragma once
// Developer screenshots: each press of the A key asks the screen capture for
// <data dir>/screenshots/screenshot<N>.png, N counting from 0 for this component's life.

#include <cstdint>

#include "engine/scene/Component.h"

class Screenshot : public otlak::Behaviour {
 public:
  // ---- fields, in declaration order ----
  std::int32_t shotindex = 0;  // number of the next picture (not saved)
  std::int32_t supersize = 1;  // editor: resolution multiplier of the capture

  void update() override;  // on the frame A goes down: capture, then advance the number

 private:
  bool folderReported_ = false;  // the folder error is logged once
};
