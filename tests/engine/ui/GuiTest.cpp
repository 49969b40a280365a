// The immediate-mode GUI pass: areas in top-left screen pixels, stacked rows, recorded labels.

#include <gtest/gtest.h>

#include <string>

#include "engine/Engine.h"
#include "engine/level/Registry.h"
#include "engine/ui/Gui.h"
#include "support/TestSupport.h"

namespace {

using otlak::Gui;
using otlak::GuiElement;
using otlak::Rect;

// The help text of the pool demo: half the screen at the top left, two rows of 40 px labels.
class HelpText : public otlak::Behaviour {
 public:
  void onGui(Gui& gui) override {
    otlak::GuiStyle style;
    style.fontSize = 40;
    const auto& s = input().screen();
    gui.beginArea(Rect{0, 0, static_cast<float>(s.width / 2), static_cast<float>(s.height / 2)});
    gui.beginHorizontal();
    gui.label("Welcome To using KobbelPooling!", style);
    gui.endHorizontal();
    gui.beginHorizontal();
    gui.label("Use S to Spawn item!", style);
    gui.endHorizontal();
    gui.endArea();
  }
};
}  // namespace

// Listed in tests/engine/SuiteModules.cpp.
void registerHelpText(otlak::Registry& registry) { registry.add<HelpText>("GuiTestHelpText"); }

namespace {

TEST(GuiTest, HalfScreenAreaOnAn800By600ScreenIs400By300AtTheTopLeft) {
  otlak::test::EngineFixture fx;
  fx.engine().input().setScreen({800, 600});
  fx.load(R"({"objects": [{"name": "demo", "components": [{"type": "GuiTestHelpText"}]}]})");
  fx.frames(1);
  const auto& e = fx.engine().gui().elements();
  ASSERT_EQ(e.size(), 5u);
  EXPECT_EQ(e[0].kind, GuiElement::Kind::Area);
  EXPECT_EQ(e[0].rect, (Rect{0, 0, 400, 300}));
  const float line = Gui::lineHeight(40);
  EXPECT_EQ(e[1].kind, GuiElement::Kind::Horizontal);
  EXPECT_EQ(e[1].rect, (Rect{0, 0, 400, line}));
  EXPECT_EQ(e[3].rect, (Rect{0, line, 400, line}));  // the second row stacks below the first

  const auto labels = fx.engine().gui().labels();
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0]->text, "Welcome To using KobbelPooling!");
  EXPECT_EQ(labels[1]->text, "Use S to Spawn item!");
  EXPECT_EQ(labels[0]->style.fontSize, 40);
  EXPECT_EQ(labels[1]->rect, (Rect{0, line, 400, line}));  // stretched across its row
  EXPECT_TRUE(fx.engine().log().errors().empty());

  // The layout follows the screen from one frame to the next.
  fx.engine().input().setScreen({1080, 1920});
  fx.frames(1);
  EXPECT_EQ(fx.engine().gui().elements()[0].rect, (Rect{0, 0, 540, 960}));
}

class GuiDirect : public ::testing::Test {
 protected:
  otlak::test::EngineFixture fx;
  Gui& gui() { return fx.engine().gui(); }
  void SetUp() override {
    fx.engine().input().setScreen({800, 600});
    gui().setTextMeasure([](std::string_view t, int size) {
      return otlak::Vec2(static_cast<float>(t.size() * 10), static_cast<float>(size));
    });
    gui().beginPass();
  }
};

TEST_F(GuiDirect, RowSharesSpareWidthAndLabelsOutsideAreasUseTheScreen) {
  gui().label("top");  // no area: the whole screen, default font size
  gui().beginArea(Rect{100, 50, 300, 200});
  gui().beginHorizontal();
  gui().label("ab", {20});      // 20 wide
  gui().label("abcdef", {30});  // 60 wide; 220 spare, 110 each
  gui().endHorizontal();
  gui().label("under", {10});
  gui().endArea();
  gui().endPass();
  const auto l = gui().labels();
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[0]->rect, (Rect{0, 0, 800, Gui::lineHeight(Gui::kDefaultFontSize)}));
  EXPECT_EQ(l[0]->style.fontSize, Gui::kDefaultFontSize);
  EXPECT_EQ(l[1]->rect, (Rect{100, 50, 130, Gui::lineHeight(20)}));
  EXPECT_EQ(l[2]->rect, (Rect{230, 50, 170, Gui::lineHeight(30)}));
  EXPECT_EQ(l[3]->rect.y, 50 + Gui::lineHeight(30));  // the row is as high as its tallest label
}

TEST_F(GuiDirect, UnbalancedCallsAreLoggedOnceAndThePassStillPublishes) {
  for (int i = 0; i < 3; ++i) {
    gui().beginPass();
    gui().endArea();
    gui().endHorizontal();
    gui().beginArea(Rect{0, 0, 10, 10});
    gui().beginHorizontal();
    gui().label("x");
    gui().endPass();
  }
  EXPECT_EQ(gui().labels().size(), 1u);
  const auto errors = fx.engine().log().errors();
  EXPECT_EQ(errors.size(), 3u);
  EXPECT_TRUE(fx.engine().log().contains("endArea without beginArea"));
  EXPECT_TRUE(fx.engine().log().contains("endHorizontal without beginHorizontal"));
  EXPECT_TRUE(fx.engine().log().contains("still open at the end of the pass"));
}

}  // namespace
