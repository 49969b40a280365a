// Canvas scaling from the portrait reference, anchored layout, safe area, and the widgets' data.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "support/TestSupport.h"

namespace {

using otlak::Canvas;
using otlak::Rect;
using otlak::Screen;
using otlak::Text;

// Reference 1080 x 1920. "money" is 300 x 80, 40 below the top centre; "panel" stretches with a
// 20-unit margin and holds "bar", pinned to its bottom-left corner; "free" has no RectTransform.
const char* kLayoutHud = R"({"objects": [
  {"name": "ui", "components": [{"type": "Canvas"}], "children": [
    {"name": "money", "components": [
      {"type": "RectTransform", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "offset": [0, -40], "size": [300, 80]},
      {"type": "Text", "text": "0", "color": [1, 1, 0], "fontSize": 60, "alignment": "UpperRight"}]},
    {"name": "panel", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [-40, -40]},
      {"type": "Image", "color": [0, 0, 0, 0.5]}], "children": [
      {"name": "bar", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "offset": [10, 10], "size": [500, 50]},
        {"type": "Slider", "minValue": 0, "maxValue": 100, "value": 37}]},
      {"name": "free", "components": [{"type": "Image"}]}]}]}]})";

// GoogleTest builds a new fixture for each test, so SetUp loads the level afresh and a test may
// change canvas fields or switch objects off without touching the others.
class CanvasLayoutTest : public ::testing::Test {
 protected:
  otlak::test::EngineFixture fx;
  void SetUp() override { fx.load(kLayoutHud); }
  Rect rectOf(const std::string& path, const Screen& s) {
    return fx.component<Canvas>("/ui").rectOf(fx.find(path), s);
  }
};

TEST_F(CanvasLayoutTest, AnchoredRectanglesFollowTheScreen) {
  struct Case {
    Screen screen;
    const char* path;
    Rect expected;  // pixels, origin bottom-left
  };
  // Worked through for "money" at scale 1: its anchor is the top centre (540, 1920), the offset
  // lowers that to 1880, and the top-centre pivot gives x = 540 - 150 = 390 and y = 1880 - 80 =
  // 1800. For the stretched "panel" the size is added to the anchored span, 1080 - 40 = 1040.
  // "bar" is placed from its parent's corner, 20 + 10 = 30.
  const std::vector<Case> cases = {
      {{1080, 1920}, "/ui/money", {390, 1800, 300, 80}},
      {{1080, 1920}, "/ui/panel", {20, 20, 1040, 1880}},
      {{1080, 1920}, "/ui/panel/bar", {30, 30, 500, 50}},
      {{1080, 1920}, "/ui/panel/free", {20, 20, 1040, 1880}},  // no layout: fills its parent
      {{540, 960}, "/ui/money", {195, 900, 150, 40}},  // half the reference: half the pixels
      {{540, 960}, "/ui/panel/bar", {15, 15, 250, 25}},
      // A taller phone keeps the width (match 0): the canvas is 1080 x 2340 units.
      {{1080, 2340}, "/ui/money", {390, 2220, 300, 80}},
      {{1080, 2340}, "/ui/panel", {20, 20, 1040, 2300}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rectOf(c.path, c.screen), c.expected)
        << c.path << " on " << c.screen.width << "x" << c.screen.height;
}

TEST_F(CanvasLayoutTest, ScaleMatchesWidthHeightOrBetween) {
  Canvas& canvas = fx.component<Canvas>("/ui");
  EXPECT_FLOAT_EQ(canvas.scaleFactor({1080, 1920}), 1.0f);
  EXPECT_FLOAT_EQ(canvas.scaleFactor({720, 1280}), 2.0f / 3.0f);
  EXPECT_FLOAT_EQ(canvas.scaleFactor({1080, 2340}), 1.0f);
  canvas.match = 1.0f;
  EXPECT_FLOAT_EQ(canvas.scaleFactor({1080, 2340}), 2340.0f / 1920.0f);
  canvas.match = 0.5f;
  // The two ratios blend by multiplying powers, not by averaging: 540 / 1080 = 0.5 and 3840 / 1920
  // = 2 give sqrt(0.5) * sqrt(2) = 1, where a plain average would give 1.25.
  EXPECT_FLOAT_EQ(canvas.scaleFactor({540, 3840}), 1.0f);  // half as wide, twice as high
  // An empty screen yields 1 rather than 0, so code that divides pixels by the scale still gets a
  // finite number.
  EXPECT_FLOAT_EQ(canvas.scaleFactor({0, 0}), 1.0f);
}

TEST_F(CanvasLayoutTest, AWideScreenUsesTheLandscapeReferenceOnlyWhenOneIsSet) {
  Canvas& canvas = fx.component<Canvas>("/ui");
  EXPECT_FLOAT_EQ(canvas.scaleFactor({844, 390}), 844.0f / 1080.0f)
      << "no landscape reference: the portrait one";
  canvas.landscapeReferenceResolution = otlak::Vec2(2400.0f, 1300.0f);
  EXPECT_TRUE(canvas.landscapeLayout({844, 390}));
  // 390 / 1300 = 0.3, while going by width gives 844 / 2400, about 0.35, so this check and the one
  // after it tell the two matches apart.
  EXPECT_FLOAT_EQ(canvas.scaleFactor({844, 390}), 390.0f / 1300.0f);  // landscapeMatch 1: by height
  canvas.landscapeMatch = 0.0f;
  EXPECT_FLOAT_EQ(canvas.scaleFactor({844, 390}), 844.0f / 2400.0f);
  // Portrait and square screens keep the portrait reference.
  EXPECT_FALSE(canvas.landscapeLayout({390, 844}));
  // Width must exceed height for landscape; equal sides are not enough.
  EXPECT_FALSE(canvas.landscapeLayout({500, 500}));
  EXPECT_FLOAT_EQ(canvas.scaleFactor({720, 1280}), 2.0f / 3.0f);
}

// An object with a WideRectTransform sits by it in the landscape layout and by its RectTransform
// in the portrait one; its children follow it in each.
TEST(WideRectTransform, PlacesTheObjectInTheLandscapeLayoutOnly) {
  otlak::test::EngineFixture fx;
  fx.load(
      R"({"objects": [{"name": "ui", "components": [{"type": "Canvas", "landscapeReferenceResolution": [2000, 1000]}], "children": [
    {"name": "bar", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "offset": [0, -20], "size": [-40, 150]},
      {"type": "WideRectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1], "offset": [10, -10], "size": [600, 100]},
      {"type": "Image"}], "children": [
      {"name": "dot", "components": [
        {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "size": [50, 50]},
        {"type": "Image"}]}]}]}]})");
  const Canvas& canvas = fx.component<Canvas>("/ui");
  const Rect portrait = canvas.rectOf(fx.find("/ui/bar"), Screen{1080, 1920});
  EXPECT_FLOAT_EQ(portrait.x, 20.0f);
  EXPECT_FLOAT_EQ(portrait.width, 1040.0f);
  EXPECT_FLOAT_EQ(portrait.y, 1920.0f - 20.0f - 150.0f);
  // Landscape, 1 px a unit: the bar 600 x 100 at the top-left, the dot in its bottom-right corner.
  const Rect wide = canvas.rectOf(fx.find("/ui/bar"), Screen{2000, 1000});
  EXPECT_FLOAT_EQ(wide.x, 10.0f);
  EXPECT_FLOAT_EQ(wide.y, 1000.0f - 10.0f - 100.0f);
  EXPECT_FLOAT_EQ(wide.width, 600.0f);
  EXPECT_FLOAT_EQ(wide.height, 100.0f);
  // The dot has only a RectTransform, which therefore still applies in landscape, measured from
  // the parent's wide rectangle: right edge 610, less its own width of 50, gives x = 560.
  const Rect dot = canvas.rectOf(fx.find("/ui/bar/dot"), Screen{2000, 1000});
  EXPECT_FLOAT_EQ(dot.x, 10.0f + 600.0f - 50.0f);
  EXPECT_FLOAT_EQ(dot.y, wide.y);
}

TEST_F(CanvasLayoutTest, SafeAreaInsetsMoveTheLayoutOffTheNotchAndHomeBar) {
  Screen s{1080, 1920};
  s.safeTop = 100;
  s.safeBottom = 50;
  // The insets are in pixels and leave a layout area from y = 50 to y = 1820. "money" hangs from
  // that top, 1820 - 40 - 80 = 1700, and "bar" rises from that bottom, 50 + 20 + 10 = 80. The
  // width is untouched, so the scale stays 1.
  EXPECT_EQ(rectOf("/ui/money", s), (Rect{390, 1700, 300, 80}));
  EXPECT_EQ(rectOf("/ui/panel/bar", s), (Rect{30, 80, 500, 50}));
  fx.component<Canvas>("/ui").useSafeArea = false;
  EXPECT_EQ(rectOf("/ui/money", s), (Rect{390, 1800, 300, 80}));
}

TEST_F(CanvasLayoutTest, WidgetsGiveTheRendererRectanglesSizesAndDrawOrder) {
  // screenRect() takes no screen and goes by the engine's, so the size has to be set before the
  // widgets are asked.
  fx.engine().input().setScreen({540, 960});
  Text& money = fx.component<Text>("/ui/money");
  EXPECT_EQ(money.screenRect(), (Rect{195, 900, 150, 40}));
  EXPECT_FLOAT_EQ(money.pixelFontSize(fx.engine().input().screen()), 30.0f);
  EXPECT_EQ(money.alignment, otlak::TextAlignment::UpperRight);

  std::vector<std::string> order;
  // The list runs parent before children and siblings in level order, so "bar" is drawn over
  // "panel".
  for (otlak::Widget* w : fx.component<Canvas>("/ui").widgetsInDrawOrder())
    order.push_back(w->gameObject().name());
  EXPECT_EQ(order, (std::vector<std::string>{"money", "panel", "bar", "free"}));
  fx.component<otlak::Image>("/ui/panel").setEnabled(false);  // an image switched off is not drawn
  // Switching off the panel's Image leaves its object active, so "free" below it stays in the
  // list; setActive on "bar" takes the whole object out.
  fx.find("/ui/panel/bar").setActive(false);
  order.clear();
  for (otlak::Widget* w : fx.component<Canvas>("/ui").widgetsInDrawOrder())
    order.push_back(w->gameObject().name());
  EXPECT_EQ(order, (std::vector<std::string>{"money", "free"}));

  // A widget outside any canvas has no rectangle.
  otlak::GameObject& loose = fx.scene().createObject("loose");
  // The engine has a screen size by now, so the empty rectangle comes from the missing canvas
  // alone.
  EXPECT_EQ(loose.addComponent<Text>().screenRect(), Rect{});
  EXPECT_FALSE(loose.getComponent<Text>()->isVisible());
}

TEST_F(CanvasLayoutTest, SliderFillClampsTheValueToItsRange) {
  otlak::Slider& bar = fx.component<otlak::Slider>("/ui/panel/bar");
  EXPECT_FLOAT_EQ(bar.normalizedValue(), 0.37f);
  bar.setValue(130);
  // setValue keeps the 130 as given; the clamping happens when the normalised value is read.
  EXPECT_EQ(bar.value, 130.0f);
  EXPECT_EQ(bar.normalizedValue(), 1.0f);
  bar.value = -5;
  EXPECT_EQ(bar.normalizedValue(), 0.0f);
  // The value is still -5 here and max - min is 0, so dividing by the range would give no usable
  // fraction.
  bar.minValue = bar.maxValue = 10;
  EXPECT_EQ(bar.normalizedValue(), 0.0f);  // an empty range shows empty, never NaN
}

TEST_F(CanvasLayoutTest, DumpCarriesTextsColoursFlagsAndValues) {
  fx.component<Text>("/ui/money").setText("125");
  fx.component<Text>("/ui/money").setColor({1, 0, 0, 1});
  const nlohmann::json dump = fx.engine().dump();
  std::map<std::string, nlohmann::json> byPath;
  // Keyed by path so that the checks don't depend on the order of objects in the dump.
  for (const auto& o : dump["objects"]) byPath[o["path"]] = o["components"];
  EXPECT_EQ(byPath["/ui/money"]["Text"]["text"], "125");
  // A dumped colour has four numbers with alpha last, which is why index 3 below reads the panel's
  // 0.5.
  EXPECT_EQ(byPath["/ui/money"]["Text"]["color"], nlohmann::json::array({1.0, 0.0, 0.0, 1.0}));
  EXPECT_EQ(byPath["/ui/money"]["Text"]["alignment"], "UpperRight");
  EXPECT_EQ(byPath["/ui/panel/bar"]["Slider"]["value"], 37.0);
  EXPECT_EQ(byPath["/ui/panel"]["Image"]["color"][3], 0.5);
}

TEST(ButtonDump, ShowsInteractableAndBinding) {
  otlak::test::EngineFixture fx;
  fx.load(R"({"objects": [{"name": "ui", "components": [{"type": "Canvas"}], "children": [
    {"name": "b", "components": [{"type": "Button", "interactable": false}]}]}]})");
  const nlohmann::json dump = fx.engine().dump();
  for (const auto& o : dump["objects"])
    if (o["path"] == "/ui/b") {
      EXPECT_EQ(o["components"]["Button"]["interactable"], false);
      // The dump is const, and nlohmann's const operator[] requires the key to exist, so a button
      // with no binding must still write "onClick" as null instead of omitting it.
      EXPECT_TRUE(o["components"]["Button"]["onClick"].is_null());
    }
}

}  // namespace
