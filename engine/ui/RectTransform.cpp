/*
 * Turns anchors, pivot, offset and size into a rectangle inside the parent.
 */
#include "engine/ui/RectTransform.h"

namespace otlak {

Rect RectPlacement::rectIn(const Rect& parent) const {
  const Vec2 origin = parent.min();
  const Vec2 extent(parent.width, parent.height);
  const Vec2 lo = origin + anchorMin * extent;
  const Vec2 hi = origin + anchorMax * extent;
  // Anchors 0 and 1 across a 200-wide parent with size -20 give 180.
  const Vec2 sz = (hi - lo) + size;
  const Vec2 pivotAt = lo + (hi - lo) * pivot + offset;
  const Vec2 corner = pivotAt - pivot * sz;
  return Rect{corner.x, corner.y, sz.x, sz.y};
}

}  // namespace otlak
