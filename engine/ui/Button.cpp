/*
 * Counts a click, plays its sound and calls the bound method at once, finding component and method
 * by name each time; a failed lookup is logged and ends the click.
 */
#include "engine/ui/Button.h"

#include "engine/Engine.h"
#include "engine/audio/AudioSystem.h"
#include "engine/level/Registry.h"
#include "engine/scene/GameObject.h"

namespace otlak {

void Button::click() {
  // Counted before the checks, so clicks with no binding or a broken one count too.
  ++clicks_;
  engine().audio().uiClick();
  if (!onClick.bound()) return;
  const std::string what = "Button click on " + gameObject().path() + ": ";
  GameObject* target = onClick.target.get();
  if (!target) {
    log().error(what + "the target object of \"" + onClick.method + "\" no longer exists");
    return;
  }
  Component* c = target->getComponent(onClick.component);
  const auto* fn = c && c->type() ? c->type()->method(onClick.method) : nullptr;
  if (!fn) {
    log().error(what + target->path() +
                (c ? " has no method \"" + onClick.method + "\" on " + onClick.component
                   : " has no component " + onClick.component));
    return;
  }
  engine().guard(c, "button click \"" + onClick.method + "\"", [&] { (*fn)(*c); });
}

}  // namespace otlak
