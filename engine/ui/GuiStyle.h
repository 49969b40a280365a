#pragma once
// The text style of an immediate-mode GUI label.

#include "engine/core/Math.h"

namespace otlak {

struct GuiStyle {
  int fontSize = 0;                    // pixels; 0 = Gui::kDefaultFontSize
  Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};  // RGBA 0..1
};

}  // namespace otlak
