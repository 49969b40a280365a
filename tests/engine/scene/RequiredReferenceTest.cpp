/*
 * Pins down the exact error text of the lookups that resolve a reference, a component or a child
 * on behalf of an owner component. Each test loads a small scene from JSON and uses the Camera on
 * /rig/cam as the owner. Successful lookups are compared by address, failing ones by the whole
 * std::runtime_error message, so a change of wording breaks these tests.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/graphics/Camera.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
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
  // set is not reassigned, so the very Ref that resolved above must now give the same message as
  // an empty one. A frame runs between the destroy and this second lookup.
  fx.frames(1);
  try {
    otlak::required(cam, set, "lookAt");
    FAIL() << "no throw for a destroyed target";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), expected);
  }
}

// The siblings for a component and a child say what the object is to the owner (a field's
// target, its own object, or one it met) in the same form.
TEST(RequiredReference, ComponentAndChildLookupsNameTheObjectTheTypeAndTheOwner) {
  otlak::test::EngineFixture fx;
  fx.load(
      R"({"objects": [{"name": "rig", "children": [{"name": "cam", "components": [{"type": "Camera"}]}]},
                          {"name": "target", "children": [{"name": "a"}, {"name": "b"}]}]})");
  const otlak::Camera& cam = fx.component<otlak::Camera>("/rig/cam");
  GameObject& rig = fx.find("/rig");
  GameObject& target = fx.find("/target");

  EXPECT_EQ(&otlak::requiredComponent<otlak::Camera>(cam, fx.find("/rig/cam")), &cam);
  EXPECT_EQ(&otlak::requiredChild(cam, target, 1), &fx.find("/target/b"));
  EXPECT_EQ(&otlak::requiredChild(cam, rig, 0, "rig"), &fx.find("/rig/cam"));

  // Turns a lookup into the text it throws. A lookup that succeeds gives "no throw", which shows
  // up as a plain mismatch; an exception not derived from std::runtime_error escapes and fails the
  // test.
  const auto message = [](auto&& lookup) -> std::string {
    try {
      lookup();
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "no throw";
  };
  EXPECT_EQ(message([&] {
              otlak::requiredComponent<otlak::Camera>(cam, Ref<GameObject>(&target), "lookAt");
            }),
            "field \"lookAt\" (/target) has no Camera (Camera on /rig/cam)");
  EXPECT_EQ(
      message([&] { otlak::requiredComponent<otlak::Camera>(cam, Ref<GameObject>(), "lookAt"); }),
      "field \"lookAt\" is not set or its target is gone (Camera on /rig/cam)");
  EXPECT_EQ(message([&] { otlak::requiredComponent<otlak::Camera>(cam, target); }),
            "/target has no Camera (Camera on /rig/cam)");
  // The target has children 0 and 1, so 2 is the first index past the end.
  EXPECT_EQ(message([&] { otlak::requiredChild(cam, target, 2, "lookAt"); }),
            "field \"lookAt\" (/target) has no child 2, only 2 (Camera on /rig/cam)");
  // The object searched is cam's own, so the text says "its object" instead of a path, and a child
  // count of zero reads "none at all".
  EXPECT_EQ(message([&] { otlak::requiredChild(cam, fx.find("/rig/cam"), 0); }),
            "its object has no child 0, none at all (Camera on /rig/cam)");
  EXPECT_EQ(message([&] { otlak::requiredChild(cam, target, -1); }),
            "/target has no child -1, only 2 (Camera on /rig/cam)");
}

}  // namespace
