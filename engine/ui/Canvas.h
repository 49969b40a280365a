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
//
// Fit: a canvas naming a "noFitPanel" (one of its children) checks that its layout fits the
// screen: every widget below it, shown or not, but the panel and the "floating" children (placed by
// code at run time), lies inside its area with no text
// smaller than "minTextPixels" (9), and none touches another that is not its own parent or child,
// except below the "overlays" (the children that open over the rest on purpose).
// The screen's own shape is tried first, then the other layout; when neither fits, the panel
// alone is drawn and hit, filling the screen, instead of a HUD too small to read or use.
#include <cstdint>
#include <string>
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
  std::string noFitPanel;             // empty: no fit check, the screen's shape decides
  std::vector<std::string> overlays;  // children that may cover the others
  std::vector<std::string> floating;  // children left out of the fit check
  float minTextPixels = 9.0f;
  static constexpr float kGap = 1.0f;  // pixels between two standing widgets that are not nested

  enum class Layout : std::uint8_t { Portrait, Wide, None };  // None: only the panel is shown

  // ---- layout ----
  float scaleFactor(const Screen& screen) const;     // screen pixels per canvas unit
  bool landscapeLayout(const Screen& screen) const;  // laid out from the landscape reference
  Layout layout(const Screen& screen) const;         // the one chosen (remembered per screen)
  // Why `layout` does not fit the screen, one line per fault (empty: it fits).
  std::vector<std::string> fitFaults(const Screen& screen, Layout layout) const;
  // The same check over given widgets (of any canvases) as each is laid out now; `touching` off
  // checks only that they lie inside the screen with readable text.
  static std::vector<std::string> faultsAmong(const std::vector<Widget*>& widgets,
                                              const Screen& screen, bool touching);
  Rect pixelRect(const Screen& screen) const;  // the canvas's area in pixels (the safe area)
  // An object's rectangle in screen pixels (origin bottom-left); the object must be at or below
  // this canvas's object, otherwise the canvas's own rectangle.
  Rect rectOf(const GameObject& object, const Screen& screen) const;

  // ---- drawing order ----
  static std::vector<Canvas*> canvasesInDrawOrder(Scene& scene);  // active canvases, back to front
  std::vector<Widget*> widgetsInDrawOrder() const;  // visible widgets of this canvas, back to front
  // Whether this canvas draws `object` (at or below it) on the current screen as far as the fit
  // goes: the panel's part only when no layout fits, the rest only when one does.
  bool showsPart(const GameObject& object) const;

  // ---- hit test ----
  // The topmost active, enabled Button whose rectangle holds the point (screen pixels, origin
  // bottom-left), interactable or not; null if none. Its gameObject().tag() says what it is.
  static Button* buttonAt(Scene& scene, Vec2 screenPoint);

 private:
  Layout natural(const Screen& screen) const;  // the screen's own shape's
  float scaleFor(const Screen& screen, bool wide) const;
  Rect rectIn(const GameObject& object, const Screen& screen, bool wide) const;
  bool wideFor(const Screen& screen, Layout layout) const;
  std::vector<std::string> standingFaults(const Screen& screen, Layout layout,
                                          bool firstOnly) const;
  const GameObject* panel() const;  // the noFitPanel child; null if none

  mutable bool cached_ = false;  // the layout chosen for cachedScreen_
  mutable Screen cachedScreen_;
  mutable Layout cachedLayout_ = Layout::Portrait;
};

}  // namespace otlak
