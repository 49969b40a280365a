#include "engine/ui/Button.h"

#include "engine/level/Registry.h"

namespace otlak {

OTLAK_REGISTER(registerButton) {
  registry.add<Button>("Button").field("interactable", &Button::interactable).field("onClick", &Button::onClick);
}

void Button::click() { ++clicks_; }

}  // namespace otlak
