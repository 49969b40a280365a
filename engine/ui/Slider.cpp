#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/level/Registry.h"

namespace otlak {

OTLAK_REGISTER(registerSlider) {
  registry.add<Slider>("Slider")
      .field("minValue", &Slider::minValue)
      .field("maxValue", &Slider::maxValue)
      .field("value", &Slider::value)
      .field("fillColor", &Slider::fillColor)
      .field("backgroundColor", &Slider::backgroundColor);
}

float Slider::normalizedValue() const {
  const float range = maxValue - minValue;
  if (!(range > 0.0f) || !std::isfinite(value)) return 0.0f;
  return clamp01((value - minValue) / range);
}

}  // namespace otlak
