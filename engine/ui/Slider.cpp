/*
 * Maps value to a clamped fill fraction.
 */
#include "engine/ui/Slider.h"

#include <cmath>

namespace otlak {

float Slider::normalizedValue() const {
  const float range = maxValue - minValue;
  // Written as a negation so that a NaN range gives 0 too.
  if (!(range > 0.0f) || !std::isfinite(value)) return 0.0f;
  return clamp01((value - minValue) / range);
}

}  // namespace otlak
