// Buttons: clicks need a press and a release over the same interactable button; the hit test finds
// the topmost button at a point; bindings are checked when the level loads.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/level/LevelError.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "tests/engine/ui/UiTestSupport.h"

namespace {

using otlak::Button;
using otlak::Canvas;
using otlak::Vec2;
using Kind = otlak::InputTimeline::Event::Kind;

// Target of the onClick bindings. It records which handlers ran and, through updatesBeforeClick,
// how many updates had happened when hitA was called, which shows where in the frame a click is
// handled.
class ClickProbe : public otlak::Behaviour {
 public:
  std::vector<std::string> calls;
  int updatesBeforeClick = -1;
  int updates = 0;
  void hitA() {
    calls.push_back("A");
    updatesBeforeClick = updates;
  }
  void hitB() { calls.push_back("B"); }
  void explode() { throw std::runtime_error("boom"); }
  void update() override { ++updates; }
};
}  // namespace

// Listed in tests/engine/SuiteModules.cpp.
void registerClickProbe(otlak::Registry& registry) {
  // Bindings in the level name their methods by these strings, and loading fails for a name that
  // is not added here.
  registry.add<ClickProbe>("ClickProbe")
      .method("hitA", &ClickProbe::hitA)
      .method("hitB", &ClickProbe::hitB)
      .method("explode", &ClickProbe::explode);
}

namespace {

// On 1080 x 1920 (scale 1): A covers x 100..400, y 100..300; B covers 300..600 x 150..350, on top
// of A where they meet; "high" sits in A's column at y 1000..1200; "dead" is not interactable.
const char* kHud = R"({"objects": [
  {"name": "hud", "components": [{"type": "ClickProbe"}]},
  {"name": "ui", "components": [{"type": "Canvas"}], "children": [
    {"name": "a", "tag": "Button", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "offset": [100, 100], "size": [300, 200]},
      {"type": "Button", "onClick": {"target": "/hud", "component": "ClickProbe", "method": "hitA"}}]},
    {"name": "b", "tag": "Button", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "offset": [300, 150], "size": [300, 200]},
      {"type": "Button", "onClick": {"target": "/hud", "component": "ClickProbe", "method": "hitB"}}]},
    {"name": "high", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "offset": [100, 1000], "size": [300, 200]},
      {"type": "Button"}]},
    {"name": "dead", "tag": "Button", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "offset": [700, 100], "size": [200, 200]},
      {"type": "Button", "interactable": false, "onClick": {"target": "/hud", "component": "ClickProbe", "method": "hitA"}}]},
    {"name": "bomb", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "offset": [700, 500], "size": [200, 200]},
      {"type": "Button", "onClick": {"target": "/hud", "component": "ClickProbe", "method": "explode"}}]}]}]})";

class ButtonTest : public ::testing::Test {
 protected:
  otlak::test::EngineFixture fx;
  void SetUp() override {
    // The screen size is set before the level loads, so the rectangles described above hold at
    // scale 1 in pointer coordinates.
    fx.engine().input().setScreen(otlak::Screen{1080, 1920});
    fx.load(kHud);
    fx.frames(1);
  }
  ClickProbe& probe() { return fx.component<ClickProbe>("/hud"); }
  Button* at(float x, float y) { return Canvas::buttonAt(fx.scene(), Vec2(x, y)); }
  // Turns "no button here" into an empty string, so a miss can be compared like any other result.
  // Tests that call at() directly must use a point where a button exists.
  std::string nameAt(float x, float y) {
    Button* b = at(x, y);
    return b ? b->gameObject().name() : "";
  }
};

TEST_F(ButtonTest, HitTestFindsTheTopmostActiveButtonAtThePointOnly) {
  EXPECT_EQ(nameAt(150, 150), "a");
  // The point (350, 200) lies inside both rectangles: A spans 100..400 by 100..300, B spans
  // 300..600 by 150..350.
  EXPECT_EQ(nameAt(350, 200), "b");  // the later sibling is drawn over A
  EXPECT_EQ(nameAt(550, 340), "b");
  EXPECT_EQ(nameAt(150, 600), "");  // above A but below "high": the same column does not count
  EXPECT_EQ(nameAt(150, 1100), "high");
  EXPECT_EQ(nameAt(800, 150), "dead");  // not interactable, still there
  EXPECT_EQ(at(150, 150)->gameObject().tag(), "Button");
  // "high" sets no tag in the level, so it reports the default.
  EXPECT_EQ(at(150, 1100)->gameObject().tag(), "Untagged");
  // At y 120 the point is below B, which starts at 150, so B cannot hide the result at A's edge.
  EXPECT_EQ(nameAt(400, 120), "");   // right edge excluded
  EXPECT_EQ(nameAt(100, 100), "a");  // bottom-left edge included

  // The steps build on each other: without B the overlap falls to A, without A's component nothing
  // is left there, and a disabled canvas takes "high" with it although that button is still
  // enabled.
  fx.find("/ui/b").setActive(false);
  EXPECT_EQ(nameAt(350, 200), "a");
  fx.component<Button>("/ui/a").setEnabled(false);
  EXPECT_EQ(nameAt(350, 200), "");
  fx.component<Canvas>("/ui").setEnabled(false);
  EXPECT_EQ(nameAt(150, 1100), "");
}

TEST_F(ButtonTest, LaterCanvasSortOrderIsOnTop) {
  // The front canvas is listed first, so list order alone would put "back" on top. Only sortOrder
  // 2 against 1 can give "f".
  fx.load(R"({"objects": [
    {"name": "front", "components": [{"type": "Canvas", "sortOrder": 2}], "children": [
      {"name": "f", "components": [{"type": "Button"}]}]},
    {"name": "back", "components": [{"type": "Canvas", "sortOrder": 1}], "children": [
      {"name": "k", "components": [{"type": "Button"}]}]}]})");
  EXPECT_EQ(nameAt(540, 960), "f");  // both fill the screen; the higher sort order wins
}

struct ClickCase {
  const char* what;
  // Offsets are counted from the frame in which the case starts, so two events with the same
  // offset arrive in one frame.
  std::vector<std::tuple<int, Kind, float, float>> events;  // frame offset, kind, x, y
  std::vector<std::string> calls;
};

TEST_F(ButtonTest, ClickNeedsPressAndReleaseOverTheSameInteractableButton) {
  // (500, 300) lies in B but outside A, and (150, 600) is over no button. Sliding off and back
  // still clicks, since what counts is the button under the press and under the release, not the
  // path between them.
  const std::vector<ClickCase> cases = {
      {"tap on A", {{0, Kind::Down, 150, 150}, {2, Kind::Up, 160, 160}}, {"A"}},
      {"press and release in one frame",
       {{0, Kind::Down, 150, 150}, {0, Kind::Up, 150, 150}},
       {"A"}},
      {"slide off A, release on B",
       {{0, Kind::Down, 150, 150}, {1, Kind::Move, 500, 300}, {2, Kind::Up, 500, 300}},
       {}},
      {"press outside, release on A",
       {{0, Kind::Down, 150, 600}, {1, Kind::Move, 150, 150}, {2, Kind::Up, 150, 150}},
       {}},
      {"slide off and back onto A",
       {{0, Kind::Down, 150, 150},
        {1, Kind::Move, 150, 600},
        {2, Kind::Move, 150, 160},
        {3, Kind::Up, 150, 160}},
       {"A"}},
      {"overlap goes to B on top", {{0, Kind::Down, 350, 200}, {1, Kind::Up, 350, 200}}, {"B"}},
      {"not interactable", {{0, Kind::Down, 800, 150}, {1, Kind::Up, 800, 150}}, {}},
  };
  for (const ClickCase& c : cases) {
    probe().calls.clear();
    for (const auto& [offset, kind, x, y] : c.events) otlak::test::pointer(fx, offset, kind, x, y);
    // Five frames run past the largest offset, 3, so no event of one case reaches the next. The
    // cases share one scene, which is why the recorded calls are cleared first.
    fx.frames(5);
    EXPECT_EQ(probe().calls, c.calls) << c.what;
  }
}

TEST_F(ButtonTest, ButtonThatStopsBeingInteractableOrGoesAwayMidPressDoesNotClick) {
  otlak::test::pointer(fx, 0, Kind::Down, 150, 150);
  fx.frames(1);
  // The change falls between press and release, so the state at the press is not enough: the
  // button has to be checked again on release.
  fx.component<Button>("/ui/a").interactable = false;
  otlak::test::pointer(fx, 0, Kind::Up, 150, 150);
  fx.frames(1);
  EXPECT_TRUE(probe().calls.empty());

  // Restores the button, so the second half tests only the disabled component.
  fx.component<Button>("/ui/a").interactable = true;
  otlak::test::pointer(fx, 0, Kind::Down, 150, 150);
  fx.frames(1);
  fx.component<Button>("/ui/a").setEnabled(false);
  otlak::test::pointer(fx, 0, Kind::Up, 150, 150);
  fx.frames(1);
  EXPECT_TRUE(probe().calls.empty());
}

TEST_F(ButtonTest, ClickRunsRightAfterInputBeforeUpdate) {
  otlak::test::pointer(fx, 0, Kind::Down, 150, 150);
  otlak::test::pointer(fx, 1, Kind::Up, 150, 150);
  // Press and release fall in two frames. The first frame's update raises the count to before + 1,
  // and the click in the second frame comes ahead of that frame's update.
  const int before = probe().updates;
  fx.frames(2);
  ASSERT_EQ(probe().calls, std::vector<std::string>{"A"});
  EXPECT_EQ(probe().updatesBeforeClick, before + 1);  // the release frame's update had not run yet
  EXPECT_EQ(fx.component<Button>("/ui/a").clickCount(), 1);
}

TEST_F(ButtonTest, ThrowingHandlerIsLoggedAndTheFrameGoesOn) {
  // (800, 600) is inside "bomb", which covers 700..900 by 500..700 and is bound to explode.
  otlak::test::pointer(fx, 0, Kind::Down, 800, 600);
  otlak::test::pointer(fx, 1, Kind::Up, 800, 600);
  const int before = probe().updates;
  fx.frames(2);
  EXPECT_TRUE(fx.engine().log().contains("boom"));
  // Both frames ran their update, including the one in which the handler threw.
  EXPECT_EQ(probe().updates, before + 2);
}

TEST_F(ButtonTest, ClickOnATargetDestroyedSinceLoadingIsLogged) {
  fx.scene().destroy(fx.find("/hud"));
  fx.frames(1);
  // Calls the click directly, without pointer events. The binding was valid at load time, so the
  // lost target can only be noticed now, and it is logged rather than thrown.
  fx.component<Button>("/ui/a").click();
  EXPECT_TRUE(fx.engine().log().contains("the target object of \"hitA\" no longer exists"));
}

struct BadBinding {
  const char* name;
  // Raw JSON pasted into the level as the value of onClick; expected is a fragment of the error
  // text that must come back.
  const char* onClick;
  const char* expected;
};
void PrintTo(const BadBinding& b, std::ostream* os) { *os << b.name; }

class BadBindingTest : public ::testing::TestWithParam<BadBinding> {};

TEST_P(BadBindingTest, IsALevelErrorWithItsPointer) {
  otlak::test::EngineFixture fx;
  // Everything around the pasted binding is valid, so a load error can come only from the binding.
  const std::string level =
      std::string(R"({"objects": [{"name": "hud", "components": [{"type": "ClickProbe"}]},
    {"name": "ui", "components": [{"type": "Canvas"}], "children": [
      {"name": "b", "components": [{"type": "Button", "onClick": )") +
      GetParam().onClick + "}]}]}]}";
  try {
    fx.load(level);
    // Reached only if the level was accepted. An exception of another type is not caught here and
    // fails the test too.
    FAIL() << "loaded";
  } catch (const otlak::LevelError& e) {
    EXPECT_NE(std::string(e.what()).find(GetParam().expected), std::string::npos) << e.what();
  }
}

// The cases leave the binding well formed except for one thing: a name that does not resolve, a
// missing or extra key, or a string in place of the object. The expected texts show that the
// message names the part at fault, for example onClick/arg.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadBindingTest,
    ::testing::Values(
        BadBinding{"unknown component",
                   R"({"target": "/hud", "component": "Nope", "method": "hitA"})",
                   "onClick/target: the object has no component Nope"},
        BadBinding{"unknown method",
                   R"({"target": "/hud", "component": "ClickProbe", "method": "nope"})",
                   "ClickProbe has no method \"nope\""},
        BadBinding{"missing target",
                   R"({"target": "/nowhere", "component": "ClickProbe", "method": "hitA"})",
                   "/nowhere"},
        BadBinding{"no method", R"({"target": "/hud", "component": "ClickProbe"})",
                   "needs \"method\""},
        BadBinding{"unknown key",
                   R"({"target": "/hud", "component": "ClickProbe", "method": "hitA", "arg": 1})",
                   "onClick/arg: unknown key"},
        BadBinding{"a string", R"("hitA")", "expected {\"target\", \"component\", \"method\"}"}),
    otlak::test::ByName());

}  // namespace
