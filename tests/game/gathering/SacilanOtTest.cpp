// Loose pieces stop being simulated 1.6 to 2.2 s after their first frame.

#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/gathering/SacilanOt.h"
#include "tests/game/gathering/GatheringTestSupport.h"

using namespace otlak;

namespace {

TEST(SacilanOtTest, TurnsKinematicAndTriggerAfterItsDrawnDelay) {
  // Each seed gets its own engine, so the range and the timing are checked on separate draws.
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    EngineDef def;
    def.seed = seed;
    test::EngineFixture fx(std::move(def));
    fx.load(R"({"objects": [{"name": "piece", "components": [
      {"type": "Rigidbody"}, {"type": "BoxCollider"}, {"type": "SacilanOt"}]}]})");
    // The piece needs its first frame before the delay is read below, and the waits count from
    // here.
    fx.frames(1);
    SacilanOt& s = fx.component<SacilanOt>("/piece");
    const float delay = s.randomintValue();
    EXPECT_GE(delay, 1.6f);
    EXPECT_LE(delay, 2.2f);
    // The two waits bracket the switch: with a delay of 2.0 s, the checks fall about 1.95 s and
    // 2.05 s after the first frame.
    fx.seconds(delay - 0.05f);
    EXPECT_FALSE(fx.component<Rigidbody>("/piece").isKinematic());
    EXPECT_FALSE(fx.component<BoxCollider>("/piece").isTrigger);
    EXPECT_LT(fx.find("/piece").transform().position().y, 0.0f);  // falling meanwhile
    fx.seconds(0.1f);
    EXPECT_TRUE(fx.component<Rigidbody>("/piece").isKinematic());
    EXPECT_TRUE(fx.component<BoxCollider>("/piece").isTrigger);
    // Exact equality works because gravity no longer moves a kinematic body.
    const float y = fx.find("/piece").transform().position().y;
    fx.seconds(0.5f);
    EXPECT_EQ(fx.find("/piece").transform().position().y, y);  // no longer simulated
  }
}

}  // namespace
