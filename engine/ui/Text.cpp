/*
 * Supplies the alignment names and scales font sizes by the widget's canvas.
 */
#include "engine/ui/Text.h"

#include <array>

#include "engine/ui/Canvas.h"

namespace otlak {

std::span<const char* const> otlakEnumNames(TextAlignment) {
  // Same order as the enumerators; static, because the returned span only points at the array.
  static constexpr std::array<const char*, 9> names{"UpperLeft",  "UpperCenter",  "UpperRight",
                                                    "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                    "LowerLeft",  "LowerCenter",  "LowerRight"};
  return names;
}

float Text::pixelFontSize(const Screen& screen) const {
  const Canvas* c = canvas();
  // Outside a canvas, canvas units count as pixels.
  return static_cast<float>(fontSize) * (c ? c->scaleFactor(screen) : 1.0f);
}

}  // namespace otlak
