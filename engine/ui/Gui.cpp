#include "engine/ui/Gui.h"

namespace otlak {

Gui::Gui(Engine& engine) : engine_(&engine), widgetInput_(engine) {}
void Gui::beginPass() { recording_.clear(); }
void Gui::endPass() { published_ = std::move(recording_); recording_.clear(); }
void Gui::beginArea(const Rect&) {}
void Gui::endArea() {}
void Gui::beginHorizontal() {}
void Gui::endHorizontal() {}
void Gui::label(std::string_view, const GuiStyle&) {}
std::vector<const GuiElement*> Gui::labels() const { return {}; }
float Gui::lineHeight(int fontSize) { return static_cast<float>(fontSize) * 1.25f; }
void Gui::setTextMeasure(TextMeasure measure) { measure_ = std::move(measure); }
Gui::Group* Gui::currentArea() { return nullptr; }
Rect Gui::place(float, float) { return {}; }
void Gui::closeRow() {}

}  // namespace otlak
