// Camera: screen <-> viewport <-> world on a portrait screen, the main camera, and the renderer's
// matrices agreeing with the conversions.

#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Engine.h"
#include "engine/graphics/Camera.h"
#include "engine/scene/Transform.h"
#include "support/TestSupport.h"

namespace {

using otlak::Camera;
using otlak::Vec3;
using otlak::Vec4;

void expectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class CameraTest : public ::testing::Test {
 protected:
  otlak::test::EngineFixture fx;
  void SetUp() override {
    fx.engine().input().setScreen(otlak::Screen{1080, 1920});
    fx.load(R"({"objects": [
      {"name": "other", "tag": "MainCamera", "components": []},
      {"name": "cam", "tag": "MainCamera", "position": [0, 10, -8],
       "components": [{"type": "Camera", "fieldOfView": 60, "near": 0.5, "far": 500}]},
      {"name": "side", "position": [5, 0, 0], "rotation": [0, 90, 0], "components": [{"type": "Camera"}]}]})");
  }
  Camera& cam() { return fx.component<Camera>("/cam"); }
};

TEST_F(CameraTest, MainCameraIsTheTaggedObjectWithACamera) {
  EXPECT_EQ(Camera::main(fx.scene()), &cam());
  fx.find("/cam").setActive(false);
  EXPECT_EQ(Camera::main(fx.scene()), nullptr);
}

TEST_F(CameraTest, ScreenAndViewportDivideEachAxisByItsOwnSize) {
  // A drag of 108 px right and 192 px up is 0.1 of the screen on both axes.
  expectNear(cam().screenToViewportPoint(Vec3(108, 192, 0)), Vec3(0.1f, 0.1f, 0));
  expectNear(cam().screenToViewportPoint(Vec3(1080, 1920, 7)), Vec3(1, 1, 7));
  expectNear(cam().viewportToScreenPoint(Vec3(0.5f, 0.25f, 3)), Vec3(540, 480, 3));
}

TEST_F(CameraTest, ViewportPointAtDepthIsOnTheFrustum) {
  const float depth = 10.0f;
  const float halfH = depth * std::tan(glm::radians(30.0f));
  const float halfW = halfH * 1080.0f / 1920.0f;
  // Camera at (0, 10, -8) looking along +z: +x is screen right, +y screen up.
  expectNear(cam().viewportToWorldPoint(Vec3(0.5f, 0.5f, depth)), Vec3(0, 10, 2));
  expectNear(cam().viewportToWorldPoint(Vec3(1, 1, depth)), Vec3(halfW, 10 + halfH, 2));
  expectNear(cam().viewportToWorldPoint(Vec3(0, 0, depth)), Vec3(-halfW, 10 - halfH, 2));
  // Depth 0 collapses onto the camera's position.
  expectNear(cam().viewportToWorldPoint(Vec3(0.2f, 0.2f, 0)), Vec3(0, 10, -8));
  expectNear(cam().screenToWorldPoint(Vec3(1080, 0, 0)), Vec3(0, 10, -8));
}

TEST_F(CameraTest, WorldScreenRoundTripFollowsTheCameraRotation) {
  // Yawed 90 degrees, the side camera looks along +x, its right is -z.
  Camera& side = fx.component<Camera>("/side");
  const Vec3 ahead = side.viewportToWorldPoint(Vec3(0.5f, 0.5f, 4));
  expectNear(ahead, Vec3(9, 0, 0));
  const Vec3 right = side.viewportToWorldPoint(Vec3(0.75f, 0.5f, 4));
  EXPECT_LT(right.z, -0.1f);
  for (const Vec3& p : {Vec3(9, 1, -2), Vec3(20, -3, 4), Vec3(6, 0.5f, 0.1f)}) {
    const Vec3 s = side.worldToScreenPoint(p);
    expectNear(side.screenToWorldPoint(s), p, 1e-3f);
  }
}

TEST_F(CameraTest, RendererMatricesProjectWhereTheConversionsSay) {
  fx.find("/cam").transform().setEulerAngles(Vec3(30, 20, 0));
  const glm::mat4 vp = cam().projectionMatrix() * cam().viewMatrix();
  for (const Vec3& v : {Vec3(0.5f, 0.5f, 20), Vec3(0.9f, 0.2f, 12), Vec3(0.1f, 0.8f, 40)}) {
    const Vec3 world = cam().viewportToWorldPoint(v);
    const Vec4 clip = vp * Vec4(world, 1.0f);
    // Not mirrored: viewport x 0.9 lands on the right of normalised device space.
    EXPECT_NEAR(clip.x / clip.w, v.x * 2 - 1, 1e-4f);
    EXPECT_NEAR(clip.y / clip.w, v.y * 2 - 1, 1e-4f);
    EXPECT_GT(clip.w, 0.0f);
  }
}

}  // namespace
