// DelayedDespawn returns its member five seconds after each switch-on.

#include <gtest/gtest.h>

#include "game/pool/KobbelManager.h"
#include "support/TestSupport.h"

using namespace otlak;

namespace {

TEST(DelayedDespawnTest, EachSpawnGetsAFreshFiveSeconds) {
  test::TempDir dir;
  test::writeFile(dir / "templates" / "test_Cube.json",
                  R"({"name": "Cube", "components": [{"type": "DelayedDespawn"}]})");
  EngineDef def;
  def.assetsDir = dir.path();
  test::EngineFixture fx(std::move(def));
  fx.load(
      R"({"objects": [{"name": "KobbelPool", "components": [{"type": "KobbelPool", "templateSpawns": [
    {"name": "TestCube", "template": "template:test_Cube", "preloadAmount": 2}]}]}]})");
  fx.frames(1);
  KobbelPool& pool = fx.component<KobbelPool>("/KobbelPool");
  GameObject& cube = pool.Spawn("TestCube");
  fx.seconds(3.0f);
  pool.Despawn("TestCube", cube);  // returned early: the pending wait ends with it
  GameObject& again = pool.Spawn("TestCube");
  ASSERT_EQ(&again, &cube);
  fx.seconds(4.9f);  // 7.9 s after the first spawn, 4.9 s after this one
  EXPECT_TRUE(cube.activeSelf());
  fx.seconds(0.2f);
  EXPECT_FALSE(cube.activeSelf());
  EXPECT_TRUE(fx.engine().log().errors().empty());
}

}  // namespace
