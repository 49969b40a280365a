#pragma once
// An axis-aligned rectangle: corner (x, y) and size. Widgets use screen pixels with the origin at
// the bottom-left, y up (the pointer's convention); the GUI pass uses pixels from the top-left,
// y down. Each use says which.

#include "engine/core/Math.h"

namespace otlak {

struct Rect {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;

  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges included on the low side, excluded on the high side, so neighbours never both claim a
  // point.
  bool contains(Vec2 p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace otlak
