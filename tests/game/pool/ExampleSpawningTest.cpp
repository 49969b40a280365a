// The spawning demo: the S key in each spawn style, the help text layout, and the demo level.

#include <gtest/gtest.h>

#include "engine/graphics/Camera.h"
#include "engine/ui/Gui.h"
#include "game/pool/ExampleSpawning.h"
#include "game/pool/KobbelManager.h"
#include "support/TestSupport.h"

using namespace otlak;
using otlak::test::EngineFixture;

namespace {

// Runs the demo component against a generated level with a pool of four cubes. The spawn style is
// chosen per test through load(), so the same key press can be compared across styles.
class ExampleSpawningTest : public ::testing::Test {
 protected:
  // The type string goes straight into the spawnType field. Each call replaces the engine, so a
  // test may load several styles in turn, but references taken from the previous scene are dead
  // afterwards.
  void load(const std::string& type) {
    test::writeFile(dir / "templates" / "test_Cube.json",
                    R"({"name": "Cube", "components": [{"type": "DelayedDespawn"}]})");
    EngineDef def;
    def.assetsDir = dir.path();
    fx = std::make_unique<EngineFixture>(std::move(def));
    fx->load(R"({"objects": [
      {"name": "cam", "tag": "MainCamera", "position": [3, 4, -10], "components": [{"type": "Camera"}]},
      {"name": "KobbelPool", "components": [{"type": "KobbelPool", "templateSpawns": [
        {"name": "TestCube", "template": "template:test_Cube", "preloadAmount": 4, "reparent": false}]}]},
      {"name": "demo", "components": [{"type": "ExampleSpawning", "spawnType": ")" +
             type + R"("}]}]})");
    fx->frames(1);
  }
  // Costs one frame of game time, which counts towards the delays measured by the tests.
  void pressS() {
    InputTimeline::Event e;
    e.frame = fx->engine().time().frameCount();
    e.kind = InputTimeline::Event::KeyPress;
    e.key = Key::S;
    fx->timeline().add(e);
    fx->frames(1);
  }
  // Indexes the pool's own list, active or not, so i must stay below the preload amount of 4.
  GameObject& cube(int i) {
    return *fx->component<KobbelPool>("/KobbelPool").spawns.at("TestCube")[i];
  }
  int out() {
    int n = 0;
    // The bound repeats the preloadAmount in load(); change both together, or cubes go uncounted.
    for (int i = 0; i < 4; ++i) n += cube(i).activeSelf();
    return n;
  }
  test::TempDir dir;
  std::unique_ptr<EngineFixture> fx;
};

TEST_F(ExampleSpawningTest, NothingSwitchesAMemberOnWhereItWasLeft) {
  load("Nothing");
  pressS();
  EXPECT_TRUE(cube(0).activeSelf());
  EXPECT_EQ(cube(0).transform().position(), Vec3(0.0f));  // where the preload cloned it
  // Moved while it is out, then returned: the next spawn must reuse this cube and leave the new
  // position alone.
  cube(0).transform().setPosition(Vec3(7, 0, 0));
  fx->component<KobbelPool>("/KobbelPool").Despawn("TestCube", cube(0));
  pressS();
  EXPECT_EQ(cube(0).transform().position(), Vec3(7, 0, 0));
}

TEST_F(ExampleSpawningTest, PositionAndRotationUseTheViewPointOnTheZeroPlane) {
  for (const char* type : {"Position", "Rotation"}) {
    load(type);
    // Only x and y of this point are kept below. The camera stands at z = -10, so the expected z
    // of 0 cannot simply come from the camera's own plane.
    const Vec3 p = Camera::main(fx->scene())->viewportToWorldPoint(Vec3(0.2f, 0.2f, 0.0f));
    pressS();
    ASSERT_TRUE(cube(0).activeSelf()) << type;
    EXPECT_EQ(cube(0).transform().position(), Vec3(p.x, p.y, 0.0f)) << type;
    const float roll = cube(0).transform().eulerAngles().z;
    EXPECT_NEAR(roll, std::string(type) == "Rotation" ? 120.0f : 0.0f, 1e-3f) << type;
  }
}

TEST_F(ExampleSpawningTest, DelayedSpawnsCountFromEachPress) {
  load("Delayed");
  pressS();
  fx->seconds(1.0f);
  pressS();
  fx->seconds(1.0f);
  pressS();
  // Three waits are now pending side by side; a later press neither restarts nor replaces an
  // earlier one.
  EXPECT_EQ(out(), 0);
  fx->seconds(2.95f);  // 4.98 s after the first press
  EXPECT_EQ(out(), 0);
  // Takes the clock to about 5.03 s after the first press, just past its delay, while the second
  // press is only about 4 s old.
  fx->seconds(0.05f);
  EXPECT_EQ(out(), 1);
  fx->seconds(1.0f);
  EXPECT_EQ(out(), 2);
  fx->seconds(1.0f);
  EXPECT_EQ(out(), 3);
  // About 10 s after the first press: the first cube came at 5 s and has gone back, the second
  // came at about 6 s and is still out.
  fx->seconds(3.0f);  // each cube goes back five seconds after it came (DelayedDespawn)
  EXPECT_EQ(out(), 2);
  EXPECT_FALSE(cube(0).activeSelf());
}

TEST_F(ExampleSpawningTest, HelpTextFillsTheTopLeftQuarter) {
  load("Nothing");
  fx->timeline().setScreen(Screen{800, 600});
  // The frame run by load() was laid out before the screen was set, so another one is needed to
  // get the 800 x 600 layout, whose quarter is 400 x 300.
  fx->frames(1);
  const auto& elements = fx->engine().gui().elements();
  ASSERT_FALSE(elements.empty());
  EXPECT_EQ(elements[0].kind, GuiElement::Kind::Area);
  EXPECT_EQ(elements[0].rect.x, 0.0f);
  EXPECT_EQ(elements[0].rect.y, 0.0f);
  EXPECT_EQ(elements[0].rect.width, 400.0f);
  EXPECT_EQ(elements[0].rect.height, 300.0f);
  const auto labels = fx->engine().gui().labels();
  // Two frames have drawn the text by now, so a count of two also shows that labels do not pile up
  // from frame to frame.
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0]->text, "Welcome To using KobbelPooling!");
  EXPECT_EQ(labels[1]->text, "Use S to Spawn item!");
  EXPECT_EQ(labels[0]->style.fontSize, 40);
  EXPECT_LT(labels[0]->rect.y, labels[1]->rect.y);  // one row under the other
}

// Uses the pooldemo level from the engine's default assets instead of generated JSON, so these
// tests also check the level data itself.
class PoolDemoLevel : public ::testing::Test {
 protected:
  PoolDemoLevel() {
    fx.engine().loadLevelNow("pooldemo");
    fx.frames(1);
  }
  void pressS() {
    InputTimeline::Event e;
    e.frame = fx.engine().time().frameCount();
    e.kind = InputTimeline::Event::KeyPress;
    e.key = Key::S;
    fx.timeline().add(e);
    fx.frames(1);
  }
  std::vector<ObjectRef>& cubes() {
    return KobbelManager::Instance(fx.scene()).KobbelPools()["KobbelPool"].spawns.at("TestCube");
  }
  int out() {
    int n = 0;
    for (const ObjectRef& c : cubes()) n += c->activeSelf();
    return n;
  }
  EngineFixture fx;
};

TEST_F(PoolDemoLevel, TheSKeySpawnsACubeThatReturnsAfterFiveSeconds) {
  pressS();
  GameObject& first = *cubes()[0];
  EXPECT_TRUE(first.activeSelf());
  // Slightly over five seconds, to leave a few frames of margin for the return.
  fx.seconds(5.1f);
  EXPECT_FALSE(first.activeSelf());
  EXPECT_TRUE(fx.engine().log().errors().empty());
}

// The demo controller sits on one object of the level, not on the pooled cubes: cubes that are
// out neither spawn on S nor draw the help text again.
TEST_F(PoolDemoLevel, ThirtyPressesPutThirtyCubesOutUnderOneHelpText) {
  // One cube per press: with fewer, the loop would run out of idle members.
  ASSERT_EQ(cubes().size(), 30u);
  for (int i = 1; i <= 30; ++i) {
    pressS();
    // Thirty presses take thirty frames, about half a second, so no cube is due back yet and the
    // count must rise by exactly one each time. A cube that reacted to S as well would push it
    // higher.
    ASSERT_EQ(out(), i) << "after press " << i;
  }
  // Each comparison adds 0 or 1. With thirty cubes out, a help text drawn per cube would show up
  // here as extra matches.
  int welcome = 0, hint = 0;
  for (const GuiElement* l : fx.engine().gui().labels()) {
    welcome += l->text == "Welcome To using KobbelPooling!";
    hint += l->text == "Use S to Spawn item!";
  }
  EXPECT_EQ(welcome, 1);
  EXPECT_EQ(hint, 1);
  EXPECT_TRUE(fx.engine().log().errors().empty())
      << ::testing::PrintToString(fx.engine().log().errors());
}

}  // namespace
