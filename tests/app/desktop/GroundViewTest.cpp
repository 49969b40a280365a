// The farm's ground as the camera sees it. The ground is drawn in layers (the ground, the grass
// over it, paths over that); every pixel of it must show the top face of the highest layer there,
// as the layers' tops alone would: a side face of a layer is the thin dark seam that ran along the
// roads' edges, a lower layer showing through is a gap where two pieces fail to meet, and two
// pieces at depths the depth buffer cannot tell apart fight over the pixel (the level data's own
// check, tests/game/levels/GroundLayersTest, keeps coplanar tops apart). Rays from the eye through
// the pixels of the view, against what the renderer draws (CoveredBoxes' pieces), with no GL
// context.

#include <gtest/gtest.h>

#if OTLAK_HAS_RENDER

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "render/CoveredBoxes.h"
#include "render/SceneCollector.h"
#include "support/TestSupport.h"

namespace otlak::render {
namespace {

struct Box {
  Vec3 lo, hi;
};
// An axis-aligned unit mesh under m as the vertex shader places it: a box, or the unit plane.
Box boxOf(const Mat4& m, bool plane = false) {
  const Vec3 size(m[0][0], plane ? 0.0f : m[1][1], m[2][2]);
  return {Vec3(m[3]) - 0.5f * size, Vec3(m[3]) + 0.5f * size};
}

// The ground's layers: the ground itself (its top at 0) and the thin slabs lying on it.
bool groundLayer(const Box& b) {
  return std::fabs(b.hi.y) < 1e-4f || (b.hi.y - b.lo.y < 0.25f && std::fabs(b.lo.y) < 1e-4f);
}

struct Hit {
  float t = std::numeric_limits<float>::infinity();
  int mesh = -1;
  bool side = false;
};

// The nearest crossing of the ray with the box's top face only, or with all its faces.
void trace(Vec3 eye, Vec3 dir, const Box& b, bool topOnly, int mesh, Hit& best, Hit& second) {
  float t = std::numeric_limits<float>::infinity();
  bool side = false;
  if (topOnly || b.hi.y - b.lo.y <= 0.0f) {
    const float s = (b.hi.y - eye.y) / dir.y;
    const Vec3 p = eye + dir * s;
    if (s > 0.0f && p.x >= b.lo.x && p.x <= b.hi.x && p.z >= b.lo.z && p.z <= b.hi.z) t = s;
  } else {
    float t0 = 0.0f, t1 = std::numeric_limits<float>::infinity();
    int axis = -1;
    for (int a = 0; a < 3; ++a) {
      float n = (b.lo[a] - eye[a]) / dir[a], f = (b.hi[a] - eye[a]) / dir[a];
      if (n > f) std::swap(n, f);
      if (n > t0) t0 = n, axis = a;
      t1 = std::min(t1, f);
    }
    if (t0 <= t1 && axis >= 0) t = t0, side = axis != 1;
  }
  if (!(t < second.t)) return;
  const Hit h{t, mesh, side};
  if (t < best.t) {
    second = best;
    best = h;
  } else {
    second = h;
  }
}

struct Shape {
  int width, height;
};

class GroundView : public ::testing::TestWithParam<std::tuple<std::string, Shape>> {};

TEST_P(GroundView, EveryPixelShowsTheTopOfTheHighestLayerWithNoSeamGapOrFight) {
  const auto& [level, shape] = GetParam();
  test::EngineFixture fx;
  fx.engine().input().setScreen(Screen{shape.width, shape.height});
  fx.engine().loadLevelNow(level);
  fx.frames(30);  // the camera has come to the farmer
  RenderScene scene;
  SceneCollector collector;
  collector.collect(fx.engine(), shape.width, shape.height, scene);

  std::vector<int> all;
  std::vector<char> isGround(scene.meshes.size(), 0), isBox(scene.meshes.size(), 0);
  for (int i = 0; i < static_cast<int>(scene.meshes.size()); ++i) {
    const MeshInstance& m = scene.meshes[i];
    all.push_back(i);
    const Mat4& t = m.model;
    const bool axisAligned = t[0][1] == 0.0f && t[0][2] == 0.0f && t[1][0] == 0.0f &&
                             t[1][2] == 0.0f && t[2][0] == 0.0f && t[2][1] == 0.0f;
    isBox[i] = m.kind == MeshKind::Box && axisAligned && m.color.w >= kOpaqueAlpha;
    isGround[i] = isBox[i] && groundLayer(boxOf(t));
  }
  std::vector<int> ground;
  for (int i : all)
    if (isGround[i]) ground.push_back(i);
  ASSERT_GE(ground.size(), 6u);
  CoveredBoxes covered;
  std::vector<DrawnMesh> drawn;
  covered.cut(scene, all, drawn);

  const Mat4 toWorld = glm::inverse(scene.camera.projection * scene.camera.view);
  const Mat4 toClip = scene.camera.projection * scene.camera.view;
  const Vec3 eye(glm::inverse(scene.camera.view)[3]);
  auto depthBits = [&](Vec3 p) {  // a 24-bit depth buffer's value there
    const glm::vec4 c = toClip * glm::vec4(p, 1.0f);
    return std::floor((0.5 * c.z / c.w + 0.5) * 16777215.0);
  };
  int rays = 0, seams = 0, gaps = 0, fights = 0;
  std::string first;
  for (int py = 0; py < shape.height; ++py)  // every row: a seam is one pixel high
    for (int px = 0; px < shape.width; px += 2) {
      const float nx = (static_cast<float>(px) + 0.5f) / static_cast<float>(shape.width) * 2 - 1;
      const float ny = 1 - (static_cast<float>(py) + 0.5f) / static_cast<float>(shape.height) * 2;
      const glm::vec4 far = toWorld * glm::vec4(nx, ny, 1.0f, 1.0f);
      const Vec3 dir = glm::normalize(Vec3(far) / far.w - eye);
      if (dir.y >= 0.0f) continue;
      Hit want, ignored;
      for (int i : ground) trace(eye, dir, boxOf(scene.meshes[i].model), true, i, want, ignored);
      if (want.mesh < 0) continue;
      Hit got, next, front, behind;
      for (const DrawnMesh& d : drawn)
        if (isGround[d.mesh])
          trace(eye, dir, boxOf(d.model, d.flat), d.flat, d.mesh, got, next);
        else if (isBox[d.mesh])  // a box standing on the ground hides it
          trace(eye, dir, boxOf(d.model, d.flat), d.flat, d.mesh, front, behind);
      if (front.t < want.t) continue;
      ++rays;
      std::string fault;
      if (got.side) {
        ++seams;
        fault = "a side face";
      } else if (got.mesh != want.mesh) {
        ++gaps;
        fault = "a lower layer";
      } else if (next.mesh >= 0 && next.mesh != got.mesh &&
                 scene.meshes[next.mesh].color != scene.meshes[got.mesh].color &&
                 depthBits(eye + dir * got.t) >= depthBits(eye + dir * next.t)) {
        ++fights;
        fault = "two layers at one depth";
      }
      if (!fault.empty() && first.empty())
        first = "pixel " + std::to_string(px) + "," + std::to_string(py) + " shows " + fault;
    }
  EXPECT_GT(rays, shape.width * shape.height / 6);
  EXPECT_EQ(seams, 0) << first;
  EXPECT_EQ(gaps, 0) << first;
  EXPECT_EQ(fights, 0) << first;
}

INSTANTIATE_TEST_SUITE_P(Farms, GroundView,
                         ::testing::Combine(::testing::Values("level1", "level2"),
                                            ::testing::Values(Shape{540, 960}, Shape{640, 360})),
                         [](const auto& info) {
                           const Shape& s = std::get<1>(info.param);
                           return std::get<0>(info.param) + "_" + std::to_string(s.width) + "x" +
                                  std::to_string(s.height);
                         });

}  // namespace
}  // namespace otlak::render

#endif
