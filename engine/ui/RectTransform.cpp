#include "engine/ui/RectTransform.h"

namespace otlak {

namespace {

Rect place(const Rect& parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 offset, Vec2 size) {
  const Vec2 origin = parent.min();
  const Vec2 extent(parent.width, parent.height);
  const Vec2 lo = origin + anchorMin * extent;
  const Vec2 hi = origin + anchorMax * extent;
  const Vec2 sz = (hi - lo) + size;
  const Vec2 pivotAt = lo + (hi - lo) * pivot + offset;
  const Vec2 corner = pivotAt - pivot * sz;
  return Rect{corner.x, corner.y, sz.x, sz.y};
}

}  // namespace

Rect RectTransform::rectIn(const Rect& parent) const {
  return place(parent, anchorMin, anchorMax, pivot, offset, size);
}

Rect WideRectTransform::rectIn(const Rect& parent) const {
  return place(parent, anchorMin, anchorMax, pivot, offset, size);
}

}  // namespace otlak
