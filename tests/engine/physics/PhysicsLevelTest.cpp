// Colliders and bodies from level JSON: fields by name, disabled colliders, clones, the dump and
// bad values.

#include <gtest/gtest.h>

#include "engine/level/LevelError.h"
#include "tests/engine/physics/PhysicsScene.h"

namespace otlak::test {
namespace {

// Loads colliders and rigid bodies from level JSON and checks both their fields and what the
// physics world makes of them. This farm level serves the first and last tests; it holds one body
// and five colliders, one of them disabled. The tests in between use small scenes of their own for
// cloning, a field of the wrong type and a size that is not finite. Most run some frames before
// asking about overlaps or positions, since those come from physics steps.
const char* kFarm = R"({"objects": [
  {"name": "ground", "position": [0, -1, 0], "components": [
    {"type": "BoxCollider", "center": [0, 0.5, 0], "size": [100, 1, 100], "friction": 0.8, "restitution": 0.1}]},
  {"name": "farmer", "tag": "Player", "position": [0, 3, 0], "components": [
    {"type": "Rigidbody", "mass": 70, "useGravity": true, "isKinematic": false, "freezeRotation": true,
     "drag": 0.5, "angularDrag": 0.1},
    {"type": "BoxCollider", "center": [0, 1, 0], "size": [1, 2, 1]}],
   "children": [
    {"name": "sensor", "position": [0, 1, 1.5], "components": [
      {"type": "SphereCollider", "isTrigger": true, "radius": 0.75, "center": [0, 0, 0.25]}]}]},
  {"name": "nextArea", "tag": "NextArea", "position": [30, 0, 0], "components": [
    {"type": "BoxCollider", "enabled": false, "isTrigger": true, "size": [4, 4, 4]}]},
  {"name": "pen", "position": [0, 0, 3], "components": [
    {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]}]}
]})";

TEST(PhysicsLevel, CollidersAndBodiesLoadByFieldName) {
  EngineFixture fx;
  fx.load(kFarm);
  const auto& ground = fx.component<BoxCollider>("/ground");
  EXPECT_EQ(ground.size, Vec3(100, 1, 100));
  EXPECT_EQ(ground.center, Vec3(0, 0.5f, 0));
  EXPECT_FLOAT_EQ(ground.friction, 0.8f);
  EXPECT_FLOAT_EQ(ground.restitution, 0.1f);
  const auto& rb = fx.component<Rigidbody>("/farmer");
  EXPECT_FLOAT_EQ(rb.mass, 70.0f);
  EXPECT_TRUE(rb.freezeRotation);
  EXPECT_FALSE(rb.isKinematic());
  EXPECT_FLOAT_EQ(rb.drag, 0.5f);
  EXPECT_FLOAT_EQ(rb.angularDrag, 0.1f);
  const auto& sensor = fx.component<SphereCollider>("/farmer/sensor");
  EXPECT_TRUE(sensor.isTrigger);
  EXPECT_FLOAT_EQ(sensor.radius, 0.75f);
  // The sensor has no Rigidbody of its own, so it belongs to the one on its parent, the farmer.
  EXPECT_EQ(sensor.attachedRigidbody(), &rb);
  EXPECT_FALSE(fx.component<BoxCollider>("/nextArea").enabled());
  // Five colliders in the level less the disabled one on /nextArea.
  EXPECT_EQ(fx.engine().physics().colliderCount(), 4u) << "the disabled zone is not in the world";

  // The farmer falls onto the ground (top at y = 0) standing on his box's bottom face; his sensor
  // reaches the pen, and the pen's behaviours would hear of it.
  fx.seconds(2.0f);
  EXPECT_NEAR(fx.find("/farmer").transform().position().y, 0.0f, 0.05f);
  // Along z the sensor's center is at 1.5 + 0.25 = 1.75 and its radius 0.75 takes it to 2.5, while
  // the pen spans 2 to 4.
  EXPECT_TRUE(fx.engine().physics().overlapping(sensor, fx.component<BoxCollider>("/pen")));

  const nlohmann::json dump = fx.engine().dump();
  // Without this flag the test would pass with nothing checked if the dump had no /farmer entry.
  bool seen = false;
  for (const auto& o : dump["objects"])
    if (o["path"] == "/farmer") {
      EXPECT_EQ(o["components"]["Rigidbody"]["mass"], 70.0);
      // The level sets no velocity, so the dump adds it from the running body; its value is left
      // unchecked.
      EXPECT_TRUE(o["components"]["Rigidbody"].contains("velocity"));
      EXPECT_EQ(o["components"]["BoxCollider"]["size"], nlohmann::json::array({1.0, 2.0, 1.0}));
      seen = true;
    }
  EXPECT_TRUE(seen);
}

TEST(PhysicsLevel, ClonesKeepTheBodySettings) {
  EngineFixture fx;
  fx.load(R"({"objects": [{"name": "piece", "components": [
    {"type": "Rigidbody", "isKinematic": true, "mass": 3},
    {"type": "BoxCollider", "isTrigger": true, "size": [0.5, 0.5, 0.5]}]}]})");
  // The clone gets a new position, but its body and collider settings must match the source's.
  GameObject& copy = fx.scene().clone(fx.find("/piece"), Vec3(4, 0, 0), kIdentityRotation);
  EXPECT_TRUE(copy.getComponent<Rigidbody>()->isKinematic());
  EXPECT_FLOAT_EQ(copy.getComponent<Rigidbody>()->mass, 3.0f);
  EXPECT_TRUE(copy.getComponent<BoxCollider>()->isTrigger);
  EXPECT_EQ(copy.getComponent<BoxCollider>()->size, Vec3(0.5f));
}

TEST(PhysicsLevel, AWrongFieldTypeIsRefusedNamingTheField) {
  EngineFixture fx;
  try {
    fx.load(
        R"({"objects": [{"name": "pond", "components": [{"type": "SphereCollider", "radius": "big"}]}]})");
    // Reached only if the load succeeds, so a silently accepted string fails the test.
    FAIL() << "loaded";
  } catch (const LevelError& e) {
    EXPECT_NE(std::string(e.what()).find("radius"), std::string::npos) << e.what();
  }
}

TEST(PhysicsLevel, ANonFiniteSizeIsReportedAndLeftOut) {
  EngineFixture fx;
  GameObject& o = makeObject(fx.scene(), "odd", Vec3(0));
  // One NaN component is enough to keep the whole collider out of the world.
  addBox(o, Vec3(1, std::nanf(""), 1), true);
  GameObject& probe = makeObject(fx.scene(), "probe", Vec3(0));
  // Kinematic and without gravity, the probe stays at the origin, inside the place the box would
  // fill, so only the bad size can explain the missing overlap.
  addBody(probe, false, true);
  addSphere(probe, 1.0f, true);
  fx.frames(3, 0.02f);
  EXPECT_TRUE(
      fx.engine().log().contains("BoxCollider on /odd: size, radius and center must be finite"));
  EXPECT_EQ(fx.engine().physics().overlapCount(), 0u);
  // A plain member write tells the world nothing, so the next step has to notice the new size by
  // itself.
  o.getComponent<BoxCollider>()->size = Vec3(1);  // mended, it joins
  fx.frames(1, 0.02f);
  EXPECT_EQ(fx.engine().physics().overlapCount(), 1u);
}

TEST(PhysicsLevel, LoadingAnotherLevelEmptiesTheWorld) {
  EngineFixture fx;
  fx.load(kFarm);
  // Steps the farm first, so the world has simulated its body and colliders before they are taken
  // away.
  fx.frames(5, 0.02f);
  fx.load(R"({"objects": [{"name": "alone", "components": [{"type": "SphereCollider"}]}]})");
  // Checked before another frame runs: the load itself must have removed the farm's four active
  // colliders, leaving only the new sphere.
  EXPECT_EQ(fx.engine().physics().colliderCount(), 1u);
  EXPECT_EQ(fx.engine().physics().bodyCount(), 0u);
  EXPECT_EQ(fx.engine().physics().overlapCount(), 0u);
  // Steps the new level as well, so anything still referring to the farm's destroyed objects would
  // be used here.
  fx.frames(5, 0.02f);
}

}  // namespace
}  // namespace otlak::test
