#pragma once
// Slider: a horizontal bar filled from the left by (value - minValue) / (maxValue - minValue).
// Level fields: "minValue" (0), "maxValue" (1), "value" (0), "fillColor", "backgroundColor".
// value is kept as assigned; the fill clamps it to the range.

#include "engine/core/Math.h"
#include "engine/ui/Widget.h"

namespace otlak {

class Slider : public Widget {
 public:
  float minValue = 0.0f;
  float maxValue = 1.0f;
  float value = 0.0f;
  Vec4 fillColor{0.2f, 0.8f, 0.2f, 1.0f};
  Vec4 backgroundColor{0.0f, 0.0f, 0.0f, 0.5f};

  void setValue(float v) { value = v; }
  float normalizedValue() const;  // 0..1; 0 for an empty or inverted range
};

}  // namespace otlak
