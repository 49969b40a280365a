#pragma once
// The immediate-mode GUI pass handed to onGui (frame step 8, headless too). Calls lay out labels
// at once and record them, so the renderer can draw the pass and tests can read it.
//
// GUI coordinates are screen pixels with the origin at the TOP-left, y down (unlike the pointer
// and the widgets): beginArea(Rect{0, 0, w / 2, h / 2}) is the top-left quarter of the screen.
// Layout: an area stacks rows and labels top to bottom from its top-left corner; a horizontal row
// places its labels left to right and shares the row's spare width equally among them (labels
// stretch, as in the usual immediate-mode skins); a label is as high as lineHeight(fontSize) and at
// least as wide as its measured text. Outside any area the whole screen is the area. Nested rows
// flatten into the outermost one. Texts do not wrap: a wider text overflows its rectangle (the
// renderer may clip to the area). Unbalanced begin/end calls are logged as errors.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/Input.h"
#include "engine/ui/GuiStyle.h"
#include "engine/ui/Rect.h"
#include "engine/ui/WidgetInput.h"

namespace otlak {

class Engine;

// One recorded layout element of a pass.
struct GuiElement {
  enum class Kind { Area, Horizontal, Label };
  Kind kind = Kind::Label;
  Rect rect;         // GUI coordinates (top-left origin)
  std::string text;  // labels only
  GuiStyle style;    // labels only; fontSize resolved (never 0)
};

class Gui {
 public:
  static constexpr int kDefaultFontSize = 14;
  // Measures a text in pixels at a font size. The headless default assumes 0.5 em per character.
  using TextMeasure = std::function<Vec2(std::string_view text, int fontSize)>;

  explicit Gui(Engine& engine);

  // ---- the pass (engine side) ----
  void beginPass();  // clears the recording; the screen is the engine's Input::screen()
  void endPass();    // closes what was left open (logged) and publishes the recording

  // ---- layout, for onGui ----
  void beginArea(const Rect& screenRect);  // GUI coordinates
  void endArea();
  void beginHorizontal();
  void endHorizontal();
  void label(std::string_view text, const GuiStyle& style = {});

  // ---- results ----
  const std::vector<GuiElement>& elements() const { return published_; }  // the last finished pass
  std::vector<const GuiElement*> labels() const;                          // its labels, in order
  static float lineHeight(int fontSize);                                  // pixels
  // The renderer's font metrics; null restores the default
  void setTextMeasure(TextMeasure measure);
  const Screen& screen() const { return screen_; }

  // ---- widget input (frame step 2) ----
  void pointerPass() { widgetInput_.update(); }

 private:
  struct Group {
    enum class Kind { Root, Area, Row } kind = Kind::Area;
    std::size_t element = 0;          // index of its record in recording_ (not for Root)
    Rect rect;                        // area: the area; row: its extent so far
    float cursor = 0.0f;              // area: next y; row: next x
    int nested = 0;                   // row: rows opened inside it (flattened)
    std::vector<std::size_t> labels;  // row: its labels' records
  };
  Group& top() { return stack_.back(); }
  void closeRow();
  void misuse(const std::string& text);  // logs a layout error once per kind of mistake

  Engine* engine_;
  Screen screen_;
  TextMeasure measure_;
  std::vector<Group> stack_;
  std::vector<std::string> reported_;
  std::vector<GuiElement> recording_;
  std::vector<GuiElement> published_;
  WidgetInput widgetInput_;
};

}  // namespace otlak
