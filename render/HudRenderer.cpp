#include "render/HudRenderer.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "render/ImGuiGles3.h"

namespace otlak::render {

namespace {

// Baked sizes: text at any size is drawn from the next larger one, so it is scaled down, not up.
constexpr float kBakedSizes[] = {20.0f, 40.0f, 80.0f};
// Basic Latin, Latin-1 and Latin Extended-A (Turkish letters), dashes, quotes, ellipsis.
const ImWchar kGlyphRanges[] = {0x0020, 0x017F, 0x2013, 0x2026, 0x2190, 0x2199, 0};

// Rounds each channel to the nearest byte: 0.5 gives 127.5, which becomes 128.
ImU32 toColor(Vec4 c) {
  auto b = [](float v) { return static_cast<int>(std::lround(clamp01(v) * 255.0f)); };
  return IM_COL32(b(c.x), b(c.y), b(c.z), b(c.w));
}

// Compares the first four bytes with the known signatures, so that other data leads to the
// built-in font instead of ImGui's font parser. A font collection, which starts with "ttcf", is
// turned down as well.
bool looksLikeFont(const std::vector<char>& d) {
  if (d.size() < 12) return false;
  const auto* u = reinterpret_cast<const unsigned char*>(d.data());
  return (u[0] == 0 && u[1] == 1 && u[2] == 0 && u[3] == 0) || std::memcmp(u, "true", 4) == 0 ||
         std::memcmp(u, "OTTO", 4) == 0;
}

// A slice of the laid-out string, which must outlive it; end is one past the last character kept.
struct Line {
  const char* begin;
  const char* end;
  float width;
};

// Breaks text into lines at newlines and, when wrapWidth > 0, at word boundaries.
std::vector<Line> layoutLines(ImFont* font, float size, const std::string& text, float wrapWidth) {
  std::vector<Line> lines;
  const char* p = text.c_str();
  const char* end = p + text.size();
  const float scale = size / font->FontSize;
  // The test is <= so that an empty rest still counts as a line: "a\n" gives "a" and an empty
  // line, and an empty string gives one empty line.
  while (p <= end) {
    const char* nl =
        static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const char* lineEnd = nl ? nl : end;
    const char* s = p;
    do {
      const char* e = lineEnd;
      if (wrapWidth > 0.0f) {
        e = font->CalcWordWrapPositionA(scale, s, lineEnd, wrapWidth);
        if (e == s && s < lineEnd) {  // a single glyph wider than the box still moves on, whole
          // Without a step forward s would stay put and the loop would never end. Bytes of the
          // form 10xxxxxx continue a UTF-8 character: for C5 9F the first step lands on 9F, and a
          // second one passes it.
          do ++e;
          while (e < lineEnd && (static_cast<unsigned char>(*e) & 0xC0) == 0x80);
        }
      }
      // Trailing spaces are left out of the width, or they would push centred and right-aligned
      // text to the left.
      const char* trimmed = e;
      while (trimmed > s && trimmed[-1] == ' ') --trimmed;
      lines.push_back({s, trimmed, font->CalcTextSizeA(size, FLT_MAX, 0.0f, s, trimmed).x});
      // The spaces at a break are swallowed, so the next line starts with a word. Spaces at the
      // very start of the text are kept.
      s = e;
      while (s < lineEnd && *s == ' ') ++s;
    } while (s < lineEnd);
    if (!nl) break;
    p = nl + 1;
  }
  return lines;
}

constexpr float kRim = 0.07f;  // an outline's width, in font sizes

void drawText(ImDrawList& dl, ImFont* font, const HudItem& item, float scale) {
  if (item.text.empty()) return;
  const float size = item.fontSize * scale;
  if (size < 1.0f) return;
  const float x = item.rect.x * scale, y = item.rect.y * scale, w = item.rect.w * scale,
              h = item.rect.h * scale;
  const std::vector<Line> lines =
      layoutLines(font, size, item.text, item.wrap && w > 0.0f ? w : 0.0f);
  const float lineHeight = size;  // the font's own line spacing at this size
  const float total = lineHeight * static_cast<float>(lines.size());
  float top = y;
  if (item.valign == HudVAlign::Middle) top = y + (h - total) * 0.5f;
  if (item.valign == HudVAlign::Bottom) top = y + h - total;
  const ImU32 col = toColor(item.color);
  // The rim: the glyphs in the outline colour, shifted round a small circle, under the text.
  const float rim = std::max(1.0f, size * kRim);
  const ImU32 rimCol = toColor(Vec4(Vec3(item.outline), item.outline.w * item.color.w));
  const int rims = item.outline.w > 0.0f && item.color.w > 0.0f ? 8 : 0;
  for (int k = 0; k <= rims; ++k) {
    const float a = 0.7853982f * static_cast<float>(k);
    const ImVec2 d = k < rims ? ImVec2(rim * std::cos(a), rim * std::sin(a)) : ImVec2(0, 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const Line& l = lines[i];
      float left = x;
      if (item.align == HudAlign::Center) left = x + (w - l.width) * 0.5f;
      if (item.align == HudAlign::Right) left = x + w - l.width;
      dl.AddText(font, size,
                 ImVec2(std::round(left) + d.x,
                        std::round(top + lineHeight * static_cast<float>(i)) + d.y),
                 k < rims ? rimCol : col, l.begin, l.end);
    }
  }
}

void drawShape(ImDrawList& dl, HudShape shape, ImVec2 a, ImVec2 b, ImU32 col) {
  const float w = b.x - a.x, h = b.y - a.y;
  const ImVec2 c((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
  switch (shape) {
    case HudShape::Plain:
      dl.AddRectFilled(a, b, col);
      break;
    case HudShape::Rounded:
      // The corner radius is a quarter of the shorter side: 5 pixels for 40 x 20.
      dl.AddRectFilled(a, b, col, std::min(w, h) * 0.25f);
      break;
    case HudShape::Circle: {
      // An ellipse filling the rectangle.
      constexpr int n = 40;
      for (int i = 0; i < n; ++i) {
        const float t = 2.0f * 3.14159265f * static_cast<float>(i) / n;
        dl.PathLineTo(ImVec2(c.x + std::cos(t) * w * 0.5f, c.y + std::sin(t) * h * 0.5f));
      }
      dl.PathFillConvex(col);
      break;
    }
    case HudShape::Star: {
      // Five points, one straight up; drawn as triangles from the centre (a star is not convex).
      ImVec2 p[10];
      for (int i = 0; i < 10; ++i) {
        // Starts at -90 degrees, which is up because y grows downwards, and turns 36 degrees a
        // step. Even points are the tips, odd ones the inner corners.
        const float t = -3.14159265f / 2 + 3.14159265f * static_cast<float>(i) / 5;
        const float r = (i % 2 == 0) ? 0.5f : 0.2f;
        p[i] = ImVec2(c.x + std::cos(t) * w * r, c.y + std::sin(t) * h * r);
      }
      // The modulo closes the star: the last triangle joins point 9 to point 0.
      for (int i = 0; i < 10; ++i) dl.AddTriangleFilled(c, p[i], p[(i + 1) % 10], col);
      break;
    }
  }
}

// The pixels (GL's, origin bottom-left) of the vertices from `first` on, a pixel more on every
// side.
PixelRect pixelsOf(const ImDrawList& dl, int first, int height) {
  if (first >= dl.VtxBuffer.Size) return {};
  float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
  for (int i = first; i < dl.VtxBuffer.Size; ++i) {
    const ImVec2 p = dl.VtxBuffer[i].pos;
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  const auto h = static_cast<float>(height);
  // The clamp keeps the value within what an int can hold, however far off screen a vertex lies.
  auto px = [](float v) { return static_cast<int>(std::clamp(v, -1.0f, 65536.0f)); };
  // Flipping y makes the lowest vertex on screen the lower bound: in a height of 100, vertices
  // from 10 to 20 below the top give y from 79 to 91, margin included.
  return PixelRect{px(std::floor(x0) - 1.0f), px(std::floor(h - y1) - 1.0f),
                   px(std::ceil(x1) + 1.0f), px(std::ceil(h - y0) + 1.0f)};
}

// The pixels (GL's) wholly inside the rectangle from a to b (top-left origin) on a width x height
// target: every sample of theirs lies in it, with or without multisampling.
PixelRect wholePixelsIn(ImVec2 a, ImVec2 b, int width, int height) {
  auto px = [](float v, int size) {
    return static_cast<int>(std::clamp(v, 0.0f, static_cast<float>(size)));
  };
  const PixelRect r{px(std::ceil(a.x), width), height - px(std::floor(b.y), height),
                    px(std::floor(b.x), width), height - px(std::ceil(a.y), height)};
  return r.empty() ? PixelRect{} : r;
}

// A button that is not interactable shows tinted, as a widget toolkit's disabled colour does.
constexpr Vec4 kDisabledTint{0.78f, 0.78f, 0.78f, 0.5f};

}  // namespace

std::unique_ptr<HudRenderer> HudRenderer::create(const std::filesystem::path& fontFile,
                                                 std::string& error, std::string& warning) {
  std::unique_ptr<HudRenderer> r(new HudRenderer());
  ImGuiContext* previous = ImGui::GetCurrentContext();
  r->context_ = ImGui::CreateContext();
  ImGui::SetCurrentContext(r->context_);
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of ImGui's is saved
  io.LogFilename = nullptr;

  std::ifstream in(fontFile, std::ios::binary);
  // The atlas copies the file for each size it bakes (FontDataOwnedByAtlas false).
  std::vector<char> fontData(std::istreambuf_iterator<char>(in), {});
  if (!in.eof() && !in.good()) fontData.clear();
  if (looksLikeFont(fontData)) {
    for (float size : kBakedSizes) {
      ImFontConfig cfg;
      cfg.FontDataOwnedByAtlas = false;
      cfg.OversampleH = size < 30.0f ? 2 : 1;  // large glyphs need no sub-pixel help
      cfg.OversampleV = 1;
      cfg.PixelSnapH = true;
      ImFont* f = io.Fonts->AddFontFromMemoryTTF(fontData.data(), static_cast<int>(fontData.size()),
                                                 size, &cfg, kGlyphRanges);
      if (!f) break;
      r->fonts_.push_back(f);
      r->sizes_.push_back(size);
    }
  } else {
    warning = "the HUD font " + fontFile.string() +
              " is missing or not a TrueType file; using the built-in font";
  }
  if (r->fonts_.empty()) {
    io.Fonts->Clear();
    r->fonts_.push_back(io.Fonts->AddFontDefault());
    r->sizes_.push_back(13.0f);
  }
  if (!io.Fonts->Build()) {
    if (warning.empty())
      warning =
          "the HUD font " + fontFile.string() + " could not be baked; using the built-in font";
    io.Fonts->Clear();
    r->fonts_ = {io.Fonts->AddFontDefault()};
    r->sizes_ = {13.0f};
    io.Fonts->Build();
  }
  // Baked: the glyphs and their texture are all the HUD draws with. The file's copies (three
  // quarters of a megabyte each, one per size) go; nothing rebuilds the atlas.
  io.Fonts->ClearInputData();
  r->gles_ = ImGuiGles3::create(error);
  ImGui::SetCurrentContext(previous);
  if (!r->gles_) return nullptr;
  return r;
}

HudRenderer::~HudRenderer() {
  gles_.reset();
  // The atlas goes with the context and refers to fontData_, a member that is still alive while
  // this body runs.
  if (context_) ImGui::DestroyContext(context_);
}

// With the sizes 20, 40 and 80, a text of 24 pixels takes the 40 font, and one of 100 takes the 80
// font scaled up.
ImFont* HudRenderer::fontFor(float pixels) const {
  for (std::size_t i = 0; i < sizes_.size(); ++i)
    if (sizes_[i] >= pixels) return fonts_[i];
  return fonts_.back();
}

GlCounts HudRenderer::draw(const std::vector<HudItem>& items, float scale, int width, int height) {
  layout(items, scale, width, height);
  return render();
}

void HudRenderer::layout(const std::vector<HudItem>& items, float scale, int width, int height) {
  bounds_.assign(items.size(), PixelRect{});
  indices_.assign(items.size(), ImGuiGles3::IndexRange{0, 0, false});
  width_ = width;
  height_ = height;
  uploaded_ = false;
  cover_ = {};
  if (width <= 0 || height <= 0) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
  io.DeltaTime = 1.0f / 60.0f;
  ImGui::NewFrame();
  ImDrawList& dl = *ImGui::GetBackgroundDrawList();
  for (std::size_t n = 0; n < items.size(); ++n) {
    const HudItem& item = items[n];
    const int firstVertex = dl.VtxBuffer.Size;
    const auto firstIndex = static_cast<unsigned>(dl.IdxBuffer.Size);
    const ImVec2 a(item.rect.x * scale, item.rect.y * scale);
    const ImVec2 b((item.rect.x + item.rect.w) * scale, (item.rect.y + item.rect.h) * scale);
    switch (item.kind) {
      case HudItem::Kind::Rect: {
        Vec4 c = item.color;
        if (item.dimmed) c *= kDisabledTint;
        if (c.w <= 0.0f || b.x <= a.x || b.y <= a.y) break;
        const ImU32 col = toColor(c);
        drawShape(dl, item.shape, a, b, col);
        // A plain fill is two triangles without a fringe: at full alpha the blend leaves nothing of
        // what lies under it.
        if (item.shape == HudShape::Plain && (col & IM_COL32_A_MASK) == IM_COL32_A_MASK) {
          const PixelRect inside = wholePixelsIn(a, b, width, height);
          if (inside.area() > cover_.pixels.area()) cover_ = {inside, static_cast<int>(n)};
        }
        break;
      }
      case HudItem::Kind::Text:
        drawText(dl, fontFor(item.fontSize * scale), item, scale);
        break;
      case HudItem::Kind::Slider: {
        const float round = std::min(b.y - a.y, b.x - a.x) * 0.5f;
        dl.AddRectFilled(a, b, toColor(item.trackColor), round);
        const float f = clamp01(item.fraction);
        if (f > 0.0f)
          dl.AddRectFilled(a, ImVec2(a.x + (b.x - a.x) * f, b.y), toColor(item.color), round);
        break;
      }
      case HudItem::Kind::Ring: {
        const ImVec2 centre(item.rect.x * scale, item.rect.y * scale);
        const float radius = item.rect.w * scale;
        dl.AddCircle(centre, radius, toColor(item.color), 48, std::max(1.5f, 4.0f * scale));
        dl.AddCircleFilled(ImVec2(item.knob.x * scale, item.knob.y * scale), radius * 0.38f,
                           toColor(Vec4(Vec3(item.color), item.color.w * 0.8f)), 32);
        break;
      }
    }
    bounds_[n] = pixelsOf(dl, firstVertex, height);
    // Fills use the atlas's white pixel only; text and the ring's anti-aliased lines sample it.
    indices_[n] = {firstIndex, static_cast<unsigned>(dl.IdxBuffer.Size),
                   item.kind == HudItem::Kind::Rect || item.kind == HudItem::Kind::Slider};
  }
  ImGui::Render();
  ImGui::SetCurrentContext(previous);
}

GlCounts HudRenderer::render(const PixelRect* only) {
  if (width_ <= 0 || height_ <= 0) return {};
  ImGuiContext* previous = ImGui::GetCurrentContext();
  ImGui::SetCurrentContext(context_);
  GlCounts counts;
  const ImDrawData& data = *ImGui::GetDrawData();
  if (!uploaded_) {
    counts = gles_->upload(data);
    uploaded_ = true;
  }
  // Runs of fills and of text, in order; a part of the target gets only the items that reach it
  // (each item's vertices are shaded per draw, wherever the scissor lets its pixels land).
  ranges_.clear();
  for (std::size_t n = 0; n < bounds_.size(); ++n) {
    const ImGuiGles3::IndexRange r = indices_[n];
    if (r.first == r.end || (only && !overlap(bounds_[n], *only))) continue;
    // Neighbours of the same kind become one draw: fills at 0 to 6 and 6 to 12, then text at 12 to
    // 60, give two ranges. An item skipped for lying outside the part leaves a gap, and nothing is
    // joined across it.
    if (!ranges_.empty() && ranges_.back().end == r.first && ranges_.back().solid == r.solid)
      ranges_.back().end = r.end;
    else
      ranges_.push_back(r);
  }
  const GlCounts drawn = gles_->render(data, width_, height_, only, &ranges_);
  counts.drawCalls += drawn.drawCalls;
  counts.stateChanges += drawn.stateChanges;
  counts.uploadedBytes += drawn.uploadedBytes;
  ImGui::SetCurrentContext(previous);
  return counts;
}

}  // namespace otlak::render
