#pragma once
// The interface pass: turns the frame's pointer press and release into button clicks. Run by the
// engine right after input (frame step 2), before physics and update, so a click's method runs
// before game code looks at the same pointer.

#include "engine/scene/Ref.h"

namespace otlak {

class Button;
class Engine;

class WidgetInput {
 public:
  explicit WidgetInput(Engine& engine) : engine_(&engine) {}
  void update();                  // once per frame
  Button* pressedButton() const;  // the button the current press started on, or null

 private:
  Engine* engine_;
  Ref<Button> pressed_;
};

}  // namespace otlak
