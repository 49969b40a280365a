#pragma once
// PanelToggle: a button's target that shows or hides a panel, as a settings button opens the
// switches it keeps out of the way. Level fields: "panel" (the object switched on and off). Method:
// "toggle".

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace otlak {

class PanelToggle : public Component {
 public:
  ObjectRef panel;

  void toggle();
};

}  // namespace otlak
