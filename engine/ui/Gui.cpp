/*
 * Turns the layout calls of one GUI pass into a flat list of rectangles and texts. beginPass puts
 * a root group for the whole screen on stack_, begin and end calls push and pop areas and rows
 * above it, and label places text at the top group's cursor. Records go to recording_, and endPass
 * moves them to published_, so readers keep the last finished pass while the next is built. Groups
 * hold indices into recording_, which stay valid as it grows.
 */
#include "engine/ui/Gui.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"

namespace otlak {

namespace {
// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx): a two-byte letter counts
// once.
std::size_t codepoints(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}
}  // namespace

// beginPass runs here too, so top() has a root group even before the first real pass.
Gui::Gui(Engine& engine) : engine_(&engine), widgetInput_(engine) {
  setTextMeasure(nullptr);
  beginPass();
}

void Gui::setTextMeasure(TextMeasure measure) {
  if (measure) {
    measure_ = std::move(measure);
    return;
  }
  measure_ = [](std::string_view text, int fontSize) {
    // Ten characters at size 14 measure 0.5 * 14 * 10 = 70 wide and ceil(16.8) = 17 high.
    return Vec2(0.5f * static_cast<float>(fontSize) * static_cast<float>(codepoints(text)),
                lineHeight(fontSize));
  };
}

float Gui::lineHeight(int fontSize) { return std::ceil(static_cast<float>(fontSize) * 1.2f); }

void Gui::misuse(const std::string& text) {
  // onGui runs every frame; one line per kind of mistake is enough.
  if (std::find(reported_.begin(), reported_.end(), text) != reported_.end()) return;
  // beginPass does not clear this list, so a mistake is logged once in the Gui's life, not once
  // per pass.
  reported_.push_back(text);
  engine_->log().error("GUI pass: " + text);
}

// ---- the pass ----

void Gui::beginPass() {
  screen_ = engine_->input().screen();
  recording_.clear();
  stack_.clear();
  Group root;
  root.kind = Group::Kind::Root;
  root.rect =
      Rect{0.0f, 0.0f, static_cast<float>(screen_.width), static_cast<float>(screen_.height)};
  root.cursor = 0.0f;
  stack_.push_back(root);
}

void Gui::endPass() {
  bool open = false;
  // The root stays on the stack; rows go through closeRow so that their stretched rectangles still
  // get recorded.
  while (stack_.size() > 1) {
    open = true;
    if (top().kind == Group::Kind::Row)
      closeRow();
    else
      stack_.pop_back();
  }
  if (open) misuse("an area or horizontal row was still open at the end of the pass");
  published_ = std::move(recording_);
  recording_.clear();
}

// ---- layout ----

void Gui::beginArea(const Rect& screenRect) {
  Group g;
  g.kind = Group::Kind::Area;
  g.rect = screenRect;
  g.cursor = screenRect.y;
  // Taken before the push, so it is the index the new record gets.
  g.element = recording_.size();
  recording_.push_back(GuiElement{GuiElement::Kind::Area, screenRect, {}, {}});
  stack_.push_back(std::move(g));
}

void Gui::endArea() {
  while (top().kind == Group::Kind::Row) {
    misuse("endArea with a horizontal row still open");
    closeRow();
  }
  if (top().kind == Group::Kind::Root) {
    misuse("endArea without beginArea");
    return;
  }
  stack_.pop_back();
}

void Gui::beginHorizontal() {
  if (top().kind == Group::Kind::Row) {
    // Only the count changes, so labels of an inner row go on in the outer one and its
    // endHorizontal must not close that.
    ++top().nested;
    return;
  }
  // This reference points into stack_, so it is read before the push_back below, which may
  // reallocate.
  const Group& area = top();
  Group row;
  row.kind = Group::Kind::Row;
  row.rect = Rect{area.rect.x, area.cursor, area.rect.width, 0.0f};
  row.cursor = area.rect.x;
  row.element = recording_.size();
  recording_.push_back(GuiElement{GuiElement::Kind::Horizontal, row.rect, {}, {}});
  stack_.push_back(std::move(row));
}

void Gui::endHorizontal() {
  if (top().kind != Group::Kind::Row) {
    misuse("endHorizontal without beginHorizontal");
    return;
  }
  if (top().nested > 0) {
    --top().nested;
    return;
  }
  closeRow();
}

void Gui::closeRow() {
  Group row = std::move(top());
  stack_.pop_back();
  // Labels stretch: the row's spare width is shared equally among them.
  const float used = row.cursor - row.rect.x;
  const float spare = row.rect.width - used;
  // A 300 wide row at x = 0 with labels 40 and 60 wide has 200 to spare: they become 140 at x = 0
  // and 160 at x = 140.
  if (spare > 0.0f && !row.labels.empty()) {
    const float share = spare / static_cast<float>(row.labels.size());
    float x = row.rect.x;
    for (std::size_t i : row.labels) {
      Rect& r = recording_[i].rect;
      r.x = x;
      r.width += share;
      x += r.width;
    }
  }
  // The record was made with height 0; only now is the tallest label known.
  recording_[row.element].rect = row.rect;
  top().cursor += row.rect.height;
}

void Gui::label(std::string_view text, const GuiStyle& style) {
  GuiStyle s = style;
  if (s.fontSize <= 0) s.fontSize = kDefaultFontSize;
  const Vec2 measured = measure_(text, s.fontSize);
  const float h = std::max(measured.y, lineHeight(s.fontSize));
  Group& g = top();
  Rect r;
  if (g.kind == Group::Kind::Row) {
    r = Rect{g.cursor, g.rect.y, measured.x, h};
    g.cursor += measured.x;
    g.rect.height = std::max(g.rect.height, h);
    g.labels.push_back(recording_.size());
  } else {
    r = Rect{g.rect.x, g.cursor, std::max(g.rect.width, measured.x), h};
    g.cursor += h;
  }
  recording_.push_back(GuiElement{GuiElement::Kind::Label, r, std::string(text), s});
}

std::vector<const GuiElement*> Gui::labels() const {
  std::vector<const GuiElement*> out;
  // The pointers lead into published_ and hold until the next endPass replaces it.
  for (const GuiElement& e : published_)
    if (e.kind == GuiElement::Kind::Label) out.push_back(&e);
  return out;
}

}  // namespace otlak
