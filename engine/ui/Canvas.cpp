/*
 * Turns a tree of objects into pixel rectangles, decides which layout a screen gets, and lists or
 * hit-tests the widgets that result. layout tries the candidate layouts through standingFaults and
 * remembers the answer for the last screen; scaleFactor, rectOf, showsPart and widgetsInDrawOrder
 * all follow that answer. The private helpers scaleFor and rectIn take the layout as an argument
 * instead, so the fit check can measure a layout that has not been chosen yet. Drawing and hit
 * testing share the same back-to-front lists.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"

namespace otlak {

namespace {

// Covers every screen value that pixelRect and scaleFor read; a new input to either must be
// compared here too, or layout would return a stale answer.
bool sameScreen(const Screen& a, const Screen& b) {
  return a.width == b.width && a.height == b.height && a.safeLeft == b.safeLeft &&
         a.safeRight == b.safeRight && a.safeTop == b.safeTop && a.safeBottom == b.safeBottom;
}

// A widget where a layout puts it: its rectangle (screen pixels) and its text's height (< 0: none).
struct Placed {
  const Widget* widget;
  Rect rect;
  float textPixels;
  float minText;
  bool standing;  // may touch nothing; an overlay may cover the others on purpose
};

// True when one object is an ancestor of the other at any depth, and also when both are the same
// object, so an Image and a Button sharing an object never count as touching.
bool nested(const GameObject& a, const GameObject& b) {
  for (const Transform* t = &a.transform(); t; t = t->parent())
    if (&t->gameObject() == &b) return true;
  for (const Transform* t = &b.transform(); t; t = t->parent())
    if (&t->gameObject() == &a) return true;
  return false;
}

std::string describe(const Placed& p) {
  std::ostringstream s;
  s << p.widget->gameObject().path() << " [" << p.rect.x << ", " << p.rect.y << " " << p.rect.width
    << " x " << p.rect.height << "]";
  return s.str();
}

// Outside `area`, touching a widget it is not nested with, or text smaller than its canvas allows.
std::vector<std::string> faultsOf(const std::vector<Placed>& ws, const Rect& area, bool touching,
                                  bool firstOnly) {
  std::vector<std::string> faults;
  // Returns true when the caller should stop, so a plain yes or no answer costs no more than the
  // first fault.
  auto add = [&](std::string f) {
    faults.push_back(std::move(f));
    return firstOnly;
  };
  constexpr float kSlack = 0.5f;  // rounding of the layout
  for (std::size_t i = 0; i < ws.size(); ++i) {
    const Rect& a = ws[i].rect;
    if (a.x < area.x - kSlack || a.y < area.y - kSlack ||
        a.x + a.width > area.x + area.width + kSlack ||
        a.y + a.height > area.y + area.height + kSlack)
      if (add("outside the screen: " + describe(ws[i]))) return faults;
    // A negative height marks a widget without text, which must not be reported as too small.
    if (ws[i].textPixels >= 0.0f && ws[i].textPixels < ws[i].minText)
      if (add("text too small (" + std::to_string(ws[i].textPixels) + " px): " + describe(ws[i])))
        return faults;
    if (!touching || !ws[i].standing) continue;
    for (std::size_t j = i + 1; j < ws.size(); ++j) {
      if (!ws[j].standing || nested(ws[i].widget->gameObject(), ws[j].widget->gameObject()))
        continue;
      const Rect& b = ws[j].rect;
      // Two widgets are apart if either axis leaves at least kGap between them. With kGap = 1, a
      // widget ending at x = 100 is clear of one starting at 101 but not of one starting at 100.5,
      // unless they are apart vertically.
      const bool apartX =
          a.x + a.width + Canvas::kGap <= b.x || b.x + b.width + Canvas::kGap <= a.x;
      const bool apartY =
          a.y + a.height + Canvas::kGap <= b.y || b.y + b.height + Canvas::kGap <= a.y;
      if (!apartX && !apartY)
        if (add("touching: " + describe(ws[i]) + " and " + describe(ws[j]))) return faults;
    }
  }
  return faults;
}

// Height in screen pixels: a font size of 30 at scale 0.5 gives 15. An empty text counts as none,
// so it cannot fail the size check.
float textHeight(const Widget& w, float scale) {
  const auto* t = dynamic_cast<const Text*>(&w);
  return t && !t->text.empty() ? static_cast<float>(t->fontSize) * scale : -1.0f;
}

}  // namespace

// A square screen counts as portrait, and so does a wide one when the landscape reference is not
// set on both axes.
Canvas::Layout Canvas::natural(const Screen& screen) const {
  const bool hasWide =
      landscapeReferenceResolution.x > 0.0f && landscapeReferenceResolution.y > 0.0f;
  return screen.width > screen.height && hasWide ? Layout::Wide : Layout::Portrait;
}

// None has no reference of its own, so it is measured by the screen's own shape; this is how the
// panel gets its scale when nothing fits.
bool Canvas::wideFor(const Screen& screen, Layout layout) const {
  return layout == Layout::Wide || (layout == Layout::None && natural(screen) == Layout::Wide);
}

bool Canvas::landscapeLayout(const Screen& screen) const { return wideFor(screen, layout(screen)); }

// The remembered answer depends on the screen alone: changing widgets, texts or the fit fields
// later does not bring a new check until a different screen is asked for.
Canvas::Layout Canvas::layout(const Screen& screen) const {
  const Layout own = natural(screen);
  if (noFitPanel.empty()) return own;
  if (cached_ && sameScreen(cachedScreen_, screen)) return cachedLayout_;
  Layout chosen = Layout::None;
  const bool hasWide =
      landscapeReferenceResolution.x > 0.0f && landscapeReferenceResolution.y > 0.0f;
  // For a wide screen this tries Wide, then Portrait; for a tall one Portrait, then Wide if a
  // landscape reference exists. If both have faults, `chosen` stays None.
  for (Layout l : {own, own == Layout::Wide ? Layout::Portrait : Layout::Wide}) {
    if (l == Layout::Wide && !hasWide) continue;
    if (standingFaults(screen, l, true).empty()) {
      chosen = l;
      break;
    }
  }
  cached_ = true;
  cachedScreen_ = screen;
  cachedLayout_ = chosen;
  return chosen;
}

std::vector<std::string> Canvas::fitFaults(const Screen& screen, Layout layout) const {
  if (layout == Layout::None) return {"no layout"};
  return standingFaults(screen, layout, false);
}

// Measures with scaleFor and rectIn, which are told the layout. scaleFactor and rectOf would call
// layout, which calls this before its cache is set, and the recursion would not end.
std::vector<std::string> Canvas::standingFaults(const Screen& screen, Layout layout,
                                                bool firstOnly) const {
  const bool wide = layout == Layout::Wide;
  const float scale = scaleFor(screen, wide);
  std::vector<Placed> placed;
  // Every widget below the canvas, shown or not, but for the panel, the floating ones and other
  // canvases.
  std::vector<std::pair<const GameObject*, bool>> todo;  // object, standing
  for (const Transform* child : gameObject().transform().children()) {
    const std::string& name = child->gameObject().name();
    if (name == noFitPanel || std::find(floating.begin(), floating.end(), name) != floating.end())
      continue;
    // Whether an object stands is decided by the canvas's direct child above it and handed down to
    // the whole subtree, so everything below an overlay may cover other widgets.
    todo.emplace_back(&child->gameObject(),
                      std::find(overlays.begin(), overlays.end(), name) == overlays.end());
  }
  while (!todo.empty()) {
    const auto [o, standing] = todo.back();
    todo.pop_back();
    // A nested canvas ends the walk here because it is laid out as a root of its own.
    if (o->isDestroyed() || o->getComponent<Canvas>()) continue;
    for (const auto& c : o->components())
      if (const auto* w = dynamic_cast<const Widget*>(c.get()))
        placed.push_back(
            Placed{w, rectIn(*o, screen, wide), textHeight(*w, scale), minTextPixels, standing});
    for (const Transform* child : o->transform().children())
      todo.emplace_back(&child->gameObject(), standing);
  }
  return faultsOf(placed, pixelRect(screen), true, firstOnly);
}

// Each widget is measured by its own canvas's current layout, but against the full screen rather
// than the safe area. A widget without a canvas gets scale 1 and no minimum text size. All count
// as standing, so overlays are not excused here.
std::vector<std::string> Canvas::faultsAmong(const std::vector<Widget*>& widgets,
                                             const Screen& screen, bool touching) {
  std::vector<Placed> placed;
  for (const Widget* w : widgets) {
    const Canvas* c = w->canvas();
    placed.push_back(Placed{w, w->screenRect(screen),
                            textHeight(*w, c ? c->scaleFactor(screen) : 1.0f),
                            c ? c->minTextPixels : 0.0f, true});
  }
  const Rect all{0.0f, 0.0f, static_cast<float>(screen.width), static_cast<float>(screen.height)};
  return faultsOf(placed, all, touching, false);
}

float Canvas::scaleFactor(const Screen& screen) const {
  return scaleFor(screen, landscapeLayout(screen));
}

float Canvas::scaleFor(const Screen& screen, bool wide) const {
  const Vec2 ref = wide ? landscapeReferenceResolution : referenceResolution;
  // A screen or reference without a positive size gives 1, which also keeps rectIn from dividing
  // by zero.
  if (screen.width <= 0 || screen.height <= 0 || !(ref.x > 0.0f) || !(ref.y > 0.0f)) return 1.0f;
  const float logW = std::log2(static_cast<float>(screen.width) / ref.x);
  const float logH = std::log2(static_cast<float>(screen.height) / ref.y);
  // Blending the logarithms makes halving and doubling weigh the same. A 540 x 1920 screen against
  // 1080 x 1920 has logW = -1 and logH = 0, so match 0.5 gives 2^-0.5, about 0.71.
  return std::exp2(logW + (logH - logW) * clamp01(wide ? landscapeMatch : match));
}

Rect Canvas::pixelRect(const Screen& screen) const {
  const float w = static_cast<float>(std::max(screen.width, 0));
  const float h = static_cast<float>(std::max(screen.height, 0));
  if (!useSafeArea) return Rect{0.0f, 0.0f, w, h};
  // Negative or non-finite insets count as 0.
  auto inset = [](float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; };
  const float l = inset(screen.safeLeft), r = inset(screen.safeRight);
  const float t = inset(screen.safeTop), b = inset(screen.safeBottom);
  // The origin is bottom-left, so y starts at the bottom inset. A 1080 x 1920 screen with insets
  // of 100 at the top and 50 at the bottom gives y = 50 and height 1770. Insets larger than the
  // screen leave a size of 0, not a negative one.
  return Rect{std::min(l, w), std::min(b, h), std::max(w - l - r, 0.0f), std::max(h - t - b, 0.0f)};
}

Rect Canvas::rectOf(const GameObject& object, const Screen& screen) const {
  return rectIn(object, screen, landscapeLayout(screen));
}

// Walks up from the object to the canvas, then applies the transforms from the top down, each
// placing its rectangle inside the one before. The work is done in canvas units and scaled back to
// pixels at the end.
Rect Canvas::rectIn(const GameObject& object, const Screen& screen, bool wide) const {
  const Rect px = pixelRect(screen);
  const GameObject& root = gameObject();
  std::vector<const GameObject*> chain;  // below the canvas, down to the object
  const Transform* t = &object.transform();
  for (; t && &t->gameObject() != &root; t = t->parent()) chain.push_back(&t->gameObject());
  if (!t) return px;
  const float s = scaleFor(screen, wide);
  Rect r{px.x / s, px.y / s, px.width / s, px.height / s};
  // In the wide layout a WideRectTransform takes the place of the RectTransform; an object without
  // one falls back to its RectTransform, and an object with neither keeps its parent's rectangle.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (const WideRectTransform* w = wide ? (*it)->getComponent<WideRectTransform>() : nullptr)
      r = w->rectIn(r);
    else if (const RectTransform* rt = (*it)->getComponent<RectTransform>())
      r = rt->rectIn(r);
  return Rect{r.x * s, r.y * s, r.width * s, r.height * s};
}

std::vector<Canvas*> Canvas::canvasesInDrawOrder(Scene& scene) {
  std::vector<Canvas*> out;
  for (Canvas* c : scene.findObjectsOfType<Canvas>())
    if (c->enabled()) out.push_back(c);
  // The sort must be stable: canvases with equal sortOrder keep the order in which the scene
  // returned them.
  std::stable_sort(out.begin(), out.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  return out;
}

namespace {
// Adds an object's widgets before those of its children, which gives the back-to-front order. An
// inactive or destroyed object leaves out its whole subtree, as does `skip`.
void collectWidgets(const GameObject& obj, const Canvas& canvas, const GameObject* skip,
                    std::vector<Widget*>& out) {
  if (!obj.activeInHierarchy() || obj.isDestroyed() || &obj == skip) return;
  if (&obj != &canvas.gameObject() && obj.getComponent<Canvas>())
    return;  // a nested canvas draws itself
  for (const auto& c : obj.components())
    if (auto* w = dynamic_cast<Widget*>(c.get()); w && w->enabled()) out.push_back(w);
  for (const Transform* child : obj.transform().children())
    collectWidgets(child->gameObject(), canvas, skip, out);
}
}  // namespace

// Looks only at direct children, and the first one with the name wins. A name that matches no
// child gives null, and the callers then show the whole canvas whatever the layout.
const GameObject* Canvas::panel() const {
  if (noFitPanel.empty()) return nullptr;
  for (const Transform* child : gameObject().transform().children())
    if (child->gameObject().name() == noFitPanel) return &child->gameObject();
  return nullptr;
}

bool Canvas::showsPart(const GameObject& object) const {
  const GameObject* p = panel();
  if (!p) return true;
  bool inPanel = false;
  for (const Transform* t = &object.transform(); t && !inPanel; t = t->parent())
    inPanel = &t->gameObject() == p;
  // Shown when both sides agree: a panel object with no fitting layout, or any other object with
  // one. A panel object under Portrait compares true with false and is hidden.
  return inPanel == (layout(engine().input().screen()) == Layout::None);
}

std::vector<Widget*> Canvas::widgetsInDrawOrder() const {
  std::vector<Widget*> out;
  if (!isActiveAndEnabled()) return out;
  const GameObject* p = panel();
  if (p && layout(engine().input().screen()) == Layout::None)
    collectWidgets(*p, *this, nullptr, out);  // the panel alone, over the whole screen
  else
    collectWidgets(gameObject(), *this, p, out);
  return out;
}

// Goes through the widgets back to front and keeps the last hit, which is the topmost. Widgets
// that are not buttons are passed over, so an image drawn above a button does not block it, while
// a button that is not interactable still covers those below it.
Button* Canvas::buttonAt(Scene& scene, Vec2 screenPoint) {
  const Screen screen = scene.engine().input().screen();
  Button* top = nullptr;
  for (Canvas* c : canvasesInDrawOrder(scene))
    for (Widget* w : c->widgetsInDrawOrder())
      if (auto* b = dynamic_cast<Button*>(w);
          b && c->rectOf(b->gameObject(), screen).contains(screenPoint))
        top = b;
  return top;
}

}  // namespace otlak
