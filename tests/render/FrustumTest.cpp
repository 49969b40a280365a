// What the renderer leaves out of a frame, with no GL context: the view volume's test of a mesh's
// unit cube (under rotation, scale and mirroring) and of a blob shadow's ellipse.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <string>

#include "render/Frustum.h"

namespace otlak {
namespace {

using render::Frustum;

// A camera at the origin looking down -z (GL eye space), 90 degrees wide and high, near 1, far 100.
Frustum view() {
  const Mat4 projection = glm::perspectiveRH_NO(glm::radians(90.0f), 1.0f, 1.0f, 100.0f);
  return Frustum(projection * Mat4(1.0f));
}

Mat4 box(Vec3 at, Vec3 size, float yawDegrees = 0.0f) {
  return glm::scale(
      glm::rotate(glm::translate(Mat4(1.0f), at), glm::radians(yawDegrees), Vec3(0, 1, 0)), size);
}

struct BoxCase {
  const char* what;
  Mat4 model;
  bool kept;
};

TEST(Frustum, KeepsWhatMayShowAndLeavesOutWhatLiesWhollyOutside) {
  const BoxCase cases[] = {
      {"in front", box({0, 0, -10}, {1, 1, 1}), true},
      {"behind the camera", box({0, 0, 10}, {1, 1, 1}), false},
      {"beside the view", box({-30, 0, -10}, {1, 1, 1}), false},
      {"centre outside, reaching in", box({-12, 0, -10}, {6, 1, 1}), true},
      {"beyond the far plane", box({0, 0, -110}, {1, 1, 1}), false},
      {"straddling the far plane", box({0, 0, -100}, {1, 1, 4}), true},
      {"between camera and near plane", box({0, 0, -0.4f}, {0.5f, 0.5f, 0.5f}), false},
      {"round the camera", box({0, 0, 0}, {4, 4, 4}), true},
      // A rail beside the view, outside only while it lies along z; turned, it reaches in.
      {"long rail along z beside the view", box({-20, 0, -10}, {0.2f, 0.2f, 12}), false},
      {"the same rail turned across", box({-20, 0, -10}, {0.2f, 0.2f, 30}, 90.0f), true},
      {"a flat ground far below, wide", box({0, -50, -50}, {400, 0.1f, 400}), true},
      {"a mirrored box in front", box({0, 0, -10}, {-1, 1, 1}), true},
  };
  const Frustum f = view();
  for (const BoxCase& c : cases) EXPECT_EQ(f.mayContainUnitBox(c.model), c.kept) << c.what;
}

TEST(Frustum, ABlobShadowIsKeptWhileAnyOfItsEllipseMayShow) {
  const Frustum f = view();
  EXPECT_TRUE(f.mayContainGroundEllipse({0, -5, -10}, {1, 1}));
  EXPECT_FALSE(f.mayContainGroundEllipse({-30, -5, -10}, {1, 1}));
  EXPECT_TRUE(f.mayContainGroundEllipse({-30, -5, -10}, {25, 1})) << "wide along x, reaching in";
  EXPECT_FALSE(f.mayContainGroundEllipse({-30, -5, -10}, {1, 5})) << "deep along z only";
  EXPECT_FALSE(f.mayContainGroundEllipse({0, -5, 20}, {3, 3})) << "behind the camera";
}

}  // namespace
}  // namespace otlak
