#pragma once
// Text: a label drawn in its rectangle. Level fields: "text", "color" (RGBA 0..1), "fontSize"
// (canvas units; scaled with the canvas), "alignment" ("UpperLeft", "UpperCenter", "UpperRight",
// "MiddleLeft", "MiddleCenter", "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"),
// "outline" (RGBA; alpha 0, the default, draws none: a rim that keeps the text readable on any
// ground).

#include <span>
#include <string>

#include "engine/core/Math.h"
#include "engine/ui/Widget.h"

namespace otlak {

enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};
std::span<const char* const> otlakEnumNames(TextAlignment);

class Text : public Widget {
 public:
  std::string text;
  Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  int fontSize = 40;
  TextAlignment alignment = TextAlignment::MiddleCenter;
  Vec4 outline{0.0f};

  void setText(std::string value) { text = std::move(value); }
  void setColor(const Vec4& value) { color = value; }
  float pixelFontSize(const Screen& screen) const;  // fontSize scaled by the canvas
};

}  // namespace otlak
