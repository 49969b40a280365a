#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widget.h"

namespace otlak {

bool Canvas::landscapeLayout(const Screen& screen) const {
  return screen.width > screen.height && landscapeReferenceResolution.x > 0.0f &&
         landscapeReferenceResolution.y > 0.0f;
}

float Canvas::scaleFactor(const Screen& screen) const {
  const bool wide = landscapeLayout(screen);
  const Vec2 ref = wide ? landscapeReferenceResolution : referenceResolution;
  if (screen.width <= 0 || screen.height <= 0 || !(ref.x > 0.0f) || !(ref.y > 0.0f)) return 1.0f;
  const float logW = std::log2(static_cast<float>(screen.width) / ref.x);
  const float logH = std::log2(static_cast<float>(screen.height) / ref.y);
  return std::exp2(logW + (logH - logW) * clamp01(wide ? landscapeMatch : match));
}

Rect Canvas::pixelRect(const Screen& screen) const {
  const float w = static_cast<float>(std::max(screen.width, 0));
  const float h = static_cast<float>(std::max(screen.height, 0));
  if (!useSafeArea) return Rect{0.0f, 0.0f, w, h};
  auto inset = [](float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; };
  const float l = inset(screen.safeLeft), r = inset(screen.safeRight);
  const float t = inset(screen.safeTop), b = inset(screen.safeBottom);
  return Rect{std::min(l, w), std::min(b, h), std::max(w - l - r, 0.0f), std::max(h - t - b, 0.0f)};
}

Rect Canvas::rectOf(const GameObject& object, const Screen& screen) const {
  const Rect px = pixelRect(screen);
  const GameObject& root = gameObject();
  std::vector<const GameObject*> chain;  // below the canvas, down to the object
  const Transform* t = &object.transform();
  for (; t && &t->gameObject() != &root; t = t->parent()) chain.push_back(&t->gameObject());
  if (!t) return px;
  const float s = scaleFactor(screen);
  Rect r{px.x / s, px.y / s, px.width / s, px.height / s};
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    if (const RectTransform* rt = (*it)->getComponent<RectTransform>()) r = rt->rectIn(r);
  return Rect{r.x * s, r.y * s, r.width * s, r.height * s};
}

std::vector<Canvas*> Canvas::canvasesInDrawOrder(Scene& scene) {
  std::vector<Canvas*> out;
  for (Canvas* c : scene.findObjectsOfType<Canvas>())
    if (c->enabled()) out.push_back(c);
  std::stable_sort(out.begin(), out.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  return out;
}

namespace {
void collectWidgets(const GameObject& obj, const Canvas& canvas, std::vector<Widget*>& out) {
  if (!obj.activeInHierarchy() || obj.isDestroyed()) return;
  if (&obj != &canvas.gameObject() && obj.getComponent<Canvas>())
    return;  // a nested canvas draws itself
  for (const auto& c : obj.components())
    if (auto* w = dynamic_cast<Widget*>(c.get()); w && w->enabled()) out.push_back(w);
  for (const Transform* child : obj.transform().children())
    collectWidgets(child->gameObject(), canvas, out);
}
}  // namespace

std::vector<Widget*> Canvas::widgetsInDrawOrder() const {
  std::vector<Widget*> out;
  if (!isActiveAndEnabled()) return out;
  collectWidgets(gameObject(), *this, out);
  return out;
}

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
