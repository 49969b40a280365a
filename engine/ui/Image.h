#pragma once
// Image: a coloured rectangle, optionally showing a named sprite from the renderer's atlas.
// Shown while enabled (Component::setEnabled) on an active object. Level fields: "color",
// "sprite" (name; empty draws a plain rectangle).

#include <string>

#include "engine/core/Math.h"
#include "engine/ui/Widget.h"

namespace otlak {

class Image : public Widget {
 public:
  Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  std::string sprite;
};

}  // namespace otlak
