#pragma once
// RectTransform: the anchored layout of an interface object inside its parent's rectangle (the
// nearest ancestor with a RectTransform, else the canvas). Values are canvas units, i.e. pixels of
// the canvas's reference resolution. An interface object without one fills its parent.
//
// Level fields:
//   "anchorMin", "anchorMax"  parent fractions (0..1, from the bottom-left) that the corners
//                             hang on; equal anchors pin a point, different ones stretch (default
//                             0.5, 0.5 both)
//   "pivot"                   the object's own reference point as a fraction of its size (0.5, 0.5)
//   "offset"                  where the pivot sits relative to the anchors' point (0, 0)
//   "size"                    the size added to the anchors' span: the plain size for pinned
//                             anchors, a margin (negative shrinks) for stretched ones (100, 100)
// For example a 300 × 80 button 40 units above the bottom centre: anchors (0.5, 0), pivot (0.5, 0),
// offset (0, 40), size (300, 80).

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/ui/Rect.h"

namespace otlak {

// The five fields and the placement they make.
struct RectPlacement {
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 offset{0.0f};
  Vec2 size{100.0f, 100.0f};

  Rect rectIn(const Rect& parent) const;  // this object's rectangle inside parent (same units)
};

class RectTransform : public Component, public RectPlacement {};

// WideRectTransform: where an object sits in a canvas's landscape layout, when that differs from
// its RectTransform's (the same five fields, read in place of those). Without one the landscape
// layout places the object by its RectTransform.
class WideRectTransform : public Component, public RectPlacement {};

}  // namespace otlak
