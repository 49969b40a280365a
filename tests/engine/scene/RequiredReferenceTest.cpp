/*
 * Loads a small level and calls required() with a reference in three states: pointing at a live
 * object, never set, and left over from a destroyed target. The first must give back the same
 * address, the other two must throw the same text.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/graphics/Camera.h"
#include "engine/scene/Component.h"
#include "support/TestSupport.h"

namespace {

using otlak::GameObject;
using otlak::Ref;

// The message names the field, the component type and the object, for a reference never set and
// for one whose target was destroyed.
TEST(RequiredReference, ReturnsTheTargetOrThrowsNamingFieldTypeAndPath) {
  otlak::test::EngineFixture fx;
  fx.load(
      R"({"objects": [{"name": "rig", "children": [{"name": "cam", "components": [{"type": "Camera"}]}]},
                          {"name": "target"}]})");
  const otlak::Camera& cam = fx.component<otlak::Camera>("/rig/cam");
  GameObject& target = fx.find("/target");

  Ref<GameObject> set(&target);
  EXPECT_EQ(&otlak::required(cam, set, "lookAt"), &target);

  const char* expected = "field \"lookAt\" is not set or its target is gone (Camera on /rig/cam)";
  try {
    otlak::required(cam, Ref<GameObject>(), "lookAt");
    FAIL() << "no throw for an empty reference";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), expected);
  }
  fx.scene().destroy(target);
  // The destroy takes effect at the end of a frame; without this one the target would still exist
  // and the call below would not throw.
  fx.frames(1);
  try {
    otlak::required(cam, set, "lookAt");
    FAIL() << "no throw for a destroyed target";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), expected);
  }
}

}  // namespace
