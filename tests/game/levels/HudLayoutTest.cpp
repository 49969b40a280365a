// The farm HUD as laid out on the phone shapes we meet: three portrait screens and a landscape one.
// Everything shown sits inside the screen, no panel, label or button touches another that is not
// its own parent or child, text stays readable, and the pages that open over the farm fit too.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "support/TestSupport.h"

namespace otlak {
namespace {

constexpr float kGap = 1.0f;      // pixels between two elements that are not nested
constexpr float kMinText = 9.0f;  // smallest readable glyph height, in pixels

bool nested(const GameObject& a, const GameObject& b) {
  for (const Transform* t = &a.transform(); t; t = t->parent())
    if (&t->gameObject() == &b) return true;
  for (const Transform* t = &b.transform(); t; t = t->parent())
    if (&t->gameObject() == &a) return true;
  return false;
}

std::string describe(const Widget& w, const Rect& r) {
  std::ostringstream s;
  s << w.gameObject().path() << " [" << r.x << ", " << r.y << " " << r.width << " x " << r.height
    << "]";
  return s.str();
}

std::vector<Widget*> visibleWidgets(Scene& scene) {
  std::vector<Widget*> out;
  for (Canvas* c : Canvas::canvasesInDrawOrder(scene))
    for (Widget* w : c->widgetsInDrawOrder()) out.push_back(w);
  return out;
}

// Problems of what is on screen now: outside the screen, touching, or unreadably small.
std::vector<std::string> layoutFaults(Scene& scene, const Screen& screen, bool checkTouching) {
  std::vector<std::string> faults;
  const std::vector<Widget*> ws = visibleWidgets(scene);
  const float W = static_cast<float>(screen.width), H = static_cast<float>(screen.height);
  for (std::size_t i = 0; i < ws.size(); ++i) {
    const Rect a = ws[i]->screenRect(screen);
    if (a.x < -0.5f || a.y < -0.5f || a.x + a.width > W + 0.5f || a.y + a.height > H + 0.5f)
      faults.push_back("outside the screen: " + describe(*ws[i], a));
    if (const auto* text = dynamic_cast<const Text*>(ws[i]);
        text && !text->text.empty() && text->pixelFontSize(screen) < kMinText)
      faults.push_back("text too small (" + std::to_string(text->pixelFontSize(screen)) +
                       " px): " + describe(*ws[i], a));
    if (!checkTouching) continue;
    for (std::size_t j = i + 1; j < ws.size(); ++j) {
      if (nested(ws[i]->gameObject(), ws[j]->gameObject())) continue;
      const Rect b = ws[j]->screenRect(screen);
      const bool apartX = a.x + a.width + kGap <= b.x || b.x + b.width + kGap <= a.x;
      const bool apartY = a.y + a.height + kGap <= b.y || b.y + b.height + kGap <= a.y;
      if (!apartX && !apartY)
        faults.push_back("touching: " + describe(*ws[i], a) + " and " + describe(*ws[j], b));
    }
  }
  return faults;
}

struct Shape {
  int width, height;
};
void PrintTo(const Shape& s, std::ostream* os) { *os << s.width << "x" << s.height; }

TEST(HudLayout, TouchingOutsideAndTinyElementsAreFound) {
  test::EngineFixture fx;
  fx.load(R"({"objects": [{"name": "hud", "components": [{"type": "Canvas"}], "children": [
    {"name": "a", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "offset": [10, -10], "size": [100, 100]}, {"type": "Image"}],
     "children": [{"name": "inside", "components": [{"type": "RectTransform", "size": [50, 50]}, {"type": "Image"}]}]},
    {"name": "b", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "offset": [110, -10], "size": [100, 100]}, {"type": "Image"}]},
    {"name": "off", "components": [{"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [0, 0], "offset": [0, 0], "size": [100, 100]}, {"type": "Image"}]},
    {"name": "tiny", "components": [{"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "size": [300, 40]}, {"type": "Text", "text": "x", "fontSize": 20}]}
  ]}]})");
  fx.frames(1);
  const Screen s{360, 640};
  const std::vector<std::string> faults = layoutFaults(fx.scene(), s, true);
  ASSERT_EQ(faults.size(), 3u) << ::testing::PrintToString(faults);
  EXPECT_NE(faults[0].find("touching: /hud/a"), std::string::npos) << faults[0];
  EXPECT_NE(faults[0].find("/hud/b"), std::string::npos) << faults[0];
  EXPECT_NE(faults[1].find("outside the screen: /hud/off"), std::string::npos) << faults[1];
  EXPECT_NE(faults[2].find("text too small"), std::string::npos) << faults[2];
}

class FarmHudLayout : public ::testing::TestWithParam<std::tuple<std::string, Shape>> {};

TEST_P(FarmHudLayout, FitsTheScreenWithNothingTouching) {
  const auto& [level, shape] = GetParam();
  test::EngineFixture fx;
  const Screen screen{shape.width, shape.height};
  fx.engine().input().setScreen(screen);
  fx.engine().loadLevelNow(level);
  fx.frames(3);
  ASSERT_EQ(fx.engine().log().errorCount(), 0u)
      << ::testing::PrintToString(fx.engine().log().errors());
  ASSERT_GT(visibleWidgets(fx.scene()).size(), 20u);
  EXPECT_EQ(layoutFaults(fx.scene(), screen, true), std::vector<std::string>{});

  // The pages open over the HUD on purpose; each must still fit the screen.
  for (const char* page :
       {"/HUD/upgradePage", "/HUD/taskPage", "/HUD/completedText", "/HUD/taskPageArka"}) {
    SCOPED_TRACE(page);
    fx.find(page).setActive(true);
    EXPECT_EQ(layoutFaults(fx.scene(), screen, false), std::vector<std::string>{});
    fx.find(page).setActive(false);
  }
}

const Shape kShapes[] = {{360, 640}, {390, 844}, {540, 960}, {844, 390}};

INSTANTIATE_TEST_SUITE_P(Farms, FarmHudLayout,
                         ::testing::Combine(::testing::Values("level1", "level2"),
                                            ::testing::ValuesIn(kShapes)),
                         [](const auto& info) {
                           const Shape& s = std::get<1>(info.param);
                           return std::get<0>(info.param) + "_" + std::to_string(s.width) + "x" +
                                  std::to_string(s.height);
                         });

}  // namespace
}  // namespace otlak
