#include "engine/ui/WidgetInput.h"

#include "engine/ui/Button.h"

namespace otlak {

void WidgetInput::update() {}
Button* WidgetInput::pressedButton() const { return pressed_.get(); }

}  // namespace otlak
