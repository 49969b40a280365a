// The farm HUD as laid out on the phone shapes we meet: three portrait screens and a landscape one.
// Everything shown sits inside the screen, no panel, label or button touches another that is not
// its own parent or child, text stays readable, and the pages that open over the farm fit too.
// A window that neither layout fits (a short wide strip, a narrow tall one, a tiny square) shows
// the "turn your phone" panel alone, over the whole window, and a drag there steers nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "support/TestSupport.h"

namespace otlak {
namespace {

std::vector<Widget*> visibleWidgets(Scene& scene) {
  std::vector<Widget*> out;
  for (Canvas* c : Canvas::canvasesInDrawOrder(scene))
    for (Widget* w : c->widgetsInDrawOrder()) out.push_back(w);
  return out;
}

// Problems of what is on screen now: outside the screen, touching, or unreadably small.
std::vector<std::string> layoutFaults(Scene& scene, const Screen& screen, bool checkTouching) {
  return Canvas::faultsAmong(visibleWidgets(scene), screen, checkTouching);
}

struct Shape {
  int width, height;
};
void PrintTo(const Shape& s, std::ostream* os) { *os << s.width << "x" << s.height; }

// A farm on a screen of that shape, three frames in.
Screen loadFarm(test::EngineFixture& fx, const std::string& level, Shape shape) {
  const Screen screen{shape.width, shape.height};
  fx.engine().input().setScreen(screen);
  fx.engine().loadLevelNow(level);
  fx.frames(3);
  return screen;
}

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
  const Screen screen = loadFarm(fx, level, shape);
  ASSERT_EQ(fx.engine().log().errorCount(), 0u)
      << ::testing::PrintToString(fx.engine().log().errors());
  ASSERT_GT(visibleWidgets(fx.scene()).size(), 20u);
  EXPECT_EQ(layoutFaults(fx.scene(), screen, true), std::vector<std::string>{});

  // The pages open over the HUD on purpose; each must still fit the screen.
  for (const char* page : {"/HUD/upgradePage", "/HUD/taskPage", "/HUD/completedText",
                           "/HUD/taskPageArka", "/HUD/audioToggles"}) {
    SCOPED_TRACE(page);
    fx.find(page).setActive(true);
    EXPECT_EQ(layoutFaults(fx.scene(), screen, false), std::vector<std::string>{});
    fx.find(page).setActive(false);
  }
}

// The settings button lies inside the top bar, so it covers nothing of the farm, and a tap opens
// the sound switches over the farm and a second tap closes them.
TEST_P(FarmHudLayout, TheSettingsButtonSitsInTheTopBarAndOpensTheSoundSwitches) {
  const auto& [level, shape] = GetParam();
  test::EngineFixture fx;
  const Screen screen = loadFarm(fx, level, shape);
  const Canvas& hud = fx.component<Canvas>("/HUD");
  const Rect bar = hud.rectOf(fx.find("/HUD/topBar"), screen);
  const Rect button = hud.rectOf(fx.find("/HUD/topBar/settingsButton"), screen);
  EXPECT_TRUE(bar.contains(button.min()) && bar.contains(button.max()));
  EXPECT_GE(button.width, 0.025f * static_cast<float>(std::max(screen.width, screen.height)));
  GameObject& panel = fx.find("/HUD/audioToggles");
  EXPECT_FALSE(panel.activeInHierarchy()) << "the switches wait behind the button";
  const Vec2 at(button.x + 0.5f * button.width, button.y + 0.5f * button.height);
  for (bool open : {true, false}) {
    const long long f = fx.engine().time().frameCount();
    fx.timeline().add({f, InputTimeline::Event::Down, true, at});
    fx.timeline().add({f + 2, InputTimeline::Event::Up, true, at});
    fx.frames(4);
    EXPECT_EQ(panel.activeInHierarchy(), open);
  }
  EXPECT_EQ(fx.component<Text>("/HUD/audioToggles/soundToggle/label").text, "SOUND ON");
  EXPECT_EQ(fx.component<Text>("/HUD/audioToggles/vibrationToggle/label").text, "VIBRATE ON");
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

// On a phone on its side the farm keeps most of the screen: the rows of the screen that a standing
// widget covers are at most 22 % of its height.
TEST(HudLayout, OnAPhoneOnItsSideTheHudTakesAtMostAFifthOfTheHeight) {
  for (const Shape shape : {Shape{640, 360}, Shape{844, 390}, Shape{812, 375}}) {
    SCOPED_TRACE(::testing::PrintToString(shape));
    test::EngineFixture fx;
    const Screen screen = loadFarm(fx, "level1", shape);
    std::vector<bool> covered(static_cast<std::size_t>(shape.height), false);
    for (Widget* w : visibleWidgets(fx.scene())) {
      if (w->gameObject().path().rfind("/HUD/hints", 0) == 0) continue;  // floating hints
      const Rect r = w->screenRect(screen);
      for (int y = std::max(0, static_cast<int>(r.y));
           y < std::min(shape.height, static_cast<int>(std::ceil(r.y + r.height))); ++y)
        covered[static_cast<std::size_t>(y)] = true;
    }
    const auto rows = std::count(covered.begin(), covered.end(), true);
    EXPECT_LE(static_cast<double>(rows), 0.22 * shape.height) << rows << " rows";
  }
}

// The layout each window shape gets. The phone shapes keep theirs; strips and tiny windows, where
// the HUD would overlap itself or shrink its text below 9 px, get the panel.
struct Fit {
  Shape shape;
  Canvas::Layout layout;
};
void PrintTo(const Fit& f, std::ostream* os) { PrintTo(f.shape, os); }

class FarmHudFit : public ::testing::TestWithParam<Fit> {};

const char* nameOf(Canvas::Layout l) {
  return l == Canvas::Layout::Portrait ? "portrait" : l == Canvas::Layout::Wide ? "wide" : "none";
}

TEST_P(FarmHudFit, TheWindowGetsTheLayoutThatFitsOrTheTurnYourPhonePanel) {
  const Fit& fit = GetParam();
  test::EngineFixture fx;
  const Screen screen{fit.shape.width, fit.shape.height};
  fx.engine().input().setScreen(screen);
  fx.engine().loadLevelNow("level1");
  fx.frames(3);
  ASSERT_EQ(fx.engine().log().errorCount(), 0u)
      << ::testing::PrintToString(fx.engine().log().errors());
  const Canvas& hud = fx.component<Canvas>("/HUD");
  const Canvas::Layout got = hud.layout(screen);
  EXPECT_STREQ(nameOf(got), nameOf(fit.layout))
      << "portrait: " << ::testing::PrintToString(hud.fitFaults(screen, Canvas::Layout::Portrait))
      << "\nwide: " << ::testing::PrintToString(hud.fitFaults(screen, Canvas::Layout::Wide));

  const std::vector<Widget*> shown = visibleWidgets(fx.scene());
  if (got != Canvas::Layout::None) {
    EXPECT_EQ(hud.fitFaults(screen, got), std::vector<std::string>{});
    EXPECT_EQ(layoutFaults(fx.scene(), screen, true), std::vector<std::string>{});
    for (const Widget* w : shown)
      EXPECT_EQ(w->gameObject().path().rfind("/HUD/turnPhone", 0), std::string::npos)
          << w->gameObject().path();
    EXPECT_TRUE(fx.component<Button>("/HUD/topBar/tasksButton").isVisible());
    EXPECT_FALSE(fx.component<Text>("/HUD/turnPhone/title").isVisible());
    return;
  }
  // Neither fits: the panel alone fills the window, its text readable, nothing of the HUD drawn.
  ASSERT_FALSE(shown.empty());
  for (const Widget* w : shown)
    EXPECT_EQ(w->gameObject().path().rfind("/HUD/turnPhone", 0), 0u) << w->gameObject().path();
  EXPECT_FALSE(fx.component<Button>("/HUD/topBar/tasksButton").isVisible());
  EXPECT_TRUE(fx.component<Text>("/HUD/turnPhone/title").isVisible());
  const Rect whole = shown.front()->screenRect(screen);
  EXPECT_NEAR(whole.x, 0.0f, 0.5f);
  EXPECT_NEAR(whole.y, 0.0f, 0.5f);
  EXPECT_NEAR(whole.width, static_cast<float>(screen.width), 0.5f);
  EXPECT_NEAR(whole.height, static_cast<float>(screen.height), 0.5f);
  const Text& title = fx.component<Text>("/HUD/turnPhone/title");
  EXPECT_EQ(title.text, "Turn your phone");
  EXPECT_GE(title.pixelFontSize(screen), 12.0f);
  // The whole window is the panel's: a drag anywhere steers nothing and presses no HUD button.
  const Vec3 before = fx.find("/farmer").transform().position();
  for (float x : {0.1f, 0.5f, 0.9f})
    for (float y : {0.1f, 0.5f, 0.9f}) {
      const Button* b = Canvas::buttonAt(fx.scene(), Vec2(x * static_cast<float>(screen.width),
                                                          y * static_cast<float>(screen.height)));
      ASSERT_NE(b, nullptr);
      EXPECT_EQ(b->gameObject().path(), "/HUD/turnPhone");
    }
  const long long f = fx.engine().time().frameCount();
  const Vec2 size(static_cast<float>(screen.width), static_cast<float>(screen.height));
  fx.timeline().add({f + 1, InputTimeline::Event::Down, true, size * 0.5f});
  for (int i = 2; i < 40; ++i)  // a drag towards the top-right corner, inside the window
    fx.timeline().add({f + i, InputTimeline::Event::Move, true,
                       size * (0.5f + 0.4f * static_cast<float>(i) / 40.0f)});
  fx.frames(45);
  const Vec3 after = fx.find("/farmer").transform().position();
  EXPECT_LT(glm::distance(before, after), 0.01f) << "the farmer was steered under the panel";
  EXPECT_EQ(fx.engine().log().errorCount(), 0u);
}

const Fit kFits[] = {
    // phones upright, a tablet upright, a desktop window upright
    {{360, 640}, Canvas::Layout::Portrait},
    {{390, 844}, Canvas::Layout::Portrait},
    {{540, 960}, Canvas::Layout::Portrait},
    {{360, 560}, Canvas::Layout::Portrait},
    {{768, 1024}, Canvas::Layout::Portrait},
    {{1080, 1920}, Canvas::Layout::Portrait},
    // phones on their side (the shortest at 360 px), a tablet, desktop windows
    {{844, 390}, Canvas::Layout::Wide},
    {{812, 375}, Canvas::Layout::Wide},
    {{640, 360}, Canvas::Layout::Wide},
    {{1024, 768}, Canvas::Layout::Wide},
    {{1280, 720}, Canvas::Layout::Wide},
    {{1920, 1080}, Canvas::Layout::Wide},
    {{2400, 1080}, Canvas::Layout::Wide},
    // too short, too narrow or too small for either
    {{568, 320}, Canvas::Layout::None},
    {{900, 200}, Canvas::Layout::None},
    {{1600, 300}, Canvas::Layout::None},
    {{200, 900}, Canvas::Layout::None},
    {{320, 480}, Canvas::Layout::None},
    {{300, 300}, Canvas::Layout::None},
};

INSTANTIATE_TEST_SUITE_P(Windows, FarmHudFit, ::testing::ValuesIn(kFits), [](const auto& info) {
  const Shape& s = info.param.shape;
  return std::to_string(s.width) + "x" + std::to_string(s.height);
});

}  // namespace
}  // namespace otlak
