#include "engine/ui/WidgetInput.h"

#include "engine/Engine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"

namespace otlak {

void WidgetInput::update() {
  const Input& in = engine_->input();
  Scene& scene = engine_->scene();
  if (in.primaryPressed()) {
    // The topmost button takes the press even when it is not interactable: it covers those below.
    Button* b = Canvas::buttonAt(scene, in.pointerPosition());
    pressed_ = b && b->interactable ? Ref<Button>(b) : Ref<Button>();
  }
  if (in.primaryReleased()) {
    Button* pressed = pressed_.get();
    pressed_.reset();
    if (!pressed) return;
    Button* b = Canvas::buttonAt(scene, in.pointerPosition());
    if (b == pressed && b->interactable) b->click();
  } else if (!in.primaryHeld()) {
    pressed_.reset();
  }
}

Button* WidgetInput::pressedButton() const { return pressed_.get(); }

}  // namespace otlak
