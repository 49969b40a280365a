/*
 * Flips the referenced panel's own active flag; an empty reference does nothing.
 */
#include "engine/ui/PanelToggle.h"

#include "engine/scene/GameObject.h"

namespace otlak {

void PanelToggle::toggle() {
  if (GameObject* p = panel.get()) p->setActive(!p->activeSelf());
}

}  // namespace otlak
