/*
 * Looks up the canvas anew in each call and asks it for rectangle and visibility, so moving a
 * widget to another canvas leaves nothing stale here.
 */
#include "engine/ui/Widget.h"

#include "engine/Engine.h"
#include "engine/ui/Canvas.h"

namespace otlak {

Canvas* Widget::canvas() const { return gameObject().getComponentInParent<Canvas>(); }

Rect Widget::screenRect(const Screen& screen) const {
  const Canvas* c = canvas();
  return c ? c->rectOf(gameObject(), screen) : Rect{};
}

Rect Widget::screenRect() const { return screenRect(engine().input().screen()); }

bool Widget::isVisible() const {
  const Canvas* c = canvas();
  return isActiveAndEnabled() && c && c->showsPart(gameObject());
}

}  // namespace otlak
