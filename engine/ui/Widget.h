#pragma once
// Widget: the base of the interface components drawn on a canvas (Text, Button, Slider, Image).
// A widget belongs to the nearest Canvas at or above its object; outside any canvas it has no
// rectangle and is neither drawn nor hit.

#include "engine/input/Input.h"
#include "engine/scene/Component.h"
#include "engine/ui/Rect.h"

namespace otlak {

class Canvas;

class Widget : public Component {
 public:
  Canvas* canvas() const;  // nearest canvas at or above; null if none
  // The widget's rectangle in screen pixels (origin bottom-left, y up) for a screen size; empty
  // (0 × 0 at 0, 0) outside a canvas.
  Rect screenRect(const Screen& screen) const;
  Rect screenRect() const;  // for the engine's current screen
  bool isVisible() const;   // active, enabled, on a canvas and not hidden by its fit: drawn
};

}  // namespace otlak
