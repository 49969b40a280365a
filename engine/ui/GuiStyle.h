#pragma once
// The text style of an immediate-mode GUI label.

#include "engine/core/Math.h"

namespace otlak {

struct GuiStyle {
  int fontSize = 0;                    // pixels; 0 = Gui::kDefaultFontSize
  Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};  // RGBA 0..1
  Vec4 outline{0.0f};                  // a rim round the glyphs; alpha 0: none
  bool centred = false;                // the text in the middle of its label, not at its left
};

}  // namespace otlak
