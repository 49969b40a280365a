#pragma once
// Canvas: the root of an interface tree, scaled from a portrait reference resolution to the screen
// and laid inside the screen's safe area. Objects below it place themselves with RectTransform;
// widgets draw in hierarchy order (parent before children, children by index: later on top), and
// canvases by sortOrder, then creation order. A canvas below another one is a root of its own
// (laid out on the whole screen, drawn and hit with its own sort order).
//
// Scale: canvas units are reference pixels. scale = 2^lerp(log2(w / refW), log2(h / refH), match),
// so match 0 keeps the reference width across the screen, 1 the reference height.
// Level fields: "referenceResolution" ([1080, 1920]), "match" (0..1, default 0), "sortOrder" (0),
// "useSafeArea" (true); on a screen wider than tall, "landscapeReferenceResolution" and
// "landscapeMatch" (1) take their place when set, so a portrait HUD keeps readable text there.

#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/scene/Component.h"
#include "engine/ui/Rect.h"

namespace otlak {

class Button;
class GameObject;
class Scene;
class Widget;

class Canvas : public Component {
 public:
  Vec2 referenceResolution{1080.0f, 1920.0f};
  float match = 0.0f;
  int sortOrder = 0;
  bool useSafeArea = true;
  Vec2 landscapeReferenceResolution{0.0f, 0.0f};  // 0: the portrait reference serves every shape
  float landscapeMatch = 1.0f;

  // ---- layout ----
  float scaleFactor(const Screen& screen) const;     // screen pixels per canvas unit
  bool landscapeLayout(const Screen& screen) const;  // wider than tall, with a landscape reference
  Rect pixelRect(const Screen& screen) const;        // the canvas's area in pixels (the safe area)
  // An object's rectangle in screen pixels (origin bottom-left); the object must be at or below
  // this canvas's object, otherwise the canvas's own rectangle.
  Rect rectOf(const GameObject& object, const Screen& screen) const;

  // ---- drawing order ----
  static std::vector<Canvas*> canvasesInDrawOrder(Scene& scene);  // active canvases, back to front
  std::vector<Widget*> widgetsInDrawOrder() const;  // visible widgets of this canvas, back to front

  // ---- hit test ----
  // The topmost active, enabled Button whose rectangle holds the point (screen pixels, origin
  // bottom-left), interactable or not; null if none. Its gameObject().tag() says what it is.
  static Button* buttonAt(Scene& scene, Vec2 screenPoint);
};

}  // namespace otlak
