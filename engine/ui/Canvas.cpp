#include "engine/ui/Canvas.h"

#include "engine/level/Registry.h"
#include "engine/ui/Button.h"

namespace otlak {

OTLAK_REGISTER(registerCanvas) {
  registry.add<Canvas>("Canvas")
      .field("referenceResolution", &Canvas::referenceResolution)
      .field("match", &Canvas::match)
      .field("sortOrder", &Canvas::sortOrder)
      .field("useSafeArea", &Canvas::useSafeArea);
}

float Canvas::scaleFactor(const Screen&) const { return 1.0f; }
Rect Canvas::pixelRect(const Screen& s) const { return Rect{0, 0, static_cast<float>(s.width), static_cast<float>(s.height)}; }
Rect Canvas::rectOf(const GameObject&, const Screen& s) const { return pixelRect(s); }
std::vector<Canvas*> Canvas::canvasesInDrawOrder(Scene&) { return {}; }
std::vector<Widget*> Canvas::widgetsInDrawOrder() const { return {}; }
Button* Canvas::buttonAt(Scene&, Vec2) { return nullptr; }

}  // namespace otlak
