// What of a flat box the boxes drawn over it hide, with no GL context: every point of the lower
// box a piece no longer covers must be hidden from the eye by the upper box's top face, the pieces
// must stay inside the box, and the edges they keep must be the box's own to the last bit.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <string>
#include <vector>

#include "render/CoveredBoxes.h"

namespace otlak {
namespace {
namespace covered {  // the suite is compiled as one unit with the other render tests

using render::CoveredBoxes;
using render::DrawnMesh;
using render::MeshInstance;
using render::RenderScene;

MeshInstance boxBetween(Vec3 lo, Vec3 hi, float alpha = 1.0f) {
  MeshInstance m;
  m.model = glm::scale(glm::translate(Mat4(1.0f), 0.5f * (lo + hi)), hi - lo);
  m.color = Vec4(0.5f, 0.6f, 0.3f, alpha);
  return m;
}

struct Corners {
  Vec3 lo, hi;
};
Corners cornersOf(const Mat4& m) {  // as the vertex shader places the unit mesh's corners
  const Vec3 size(m[0][0], m[1][1], m[2][2]);
  return {Vec3(m[3]) - 0.5f * size, Vec3(m[3]) + 0.5f * size};
}

// Whether the eye's line to `p` crosses the top face of the box `top` before reaching `p`.
bool hiddenBy(Vec3 eye, Vec3 p, const MeshInstance& top) {
  const Corners c = cornersOf(top.model);
  if (p.y >= c.hi.y || eye.y <= c.hi.y) return false;
  const float t = (eye.y - c.hi.y) / (eye.y - p.y);
  const Vec3 q = eye + (p - eye) * t;
  return q.x >= c.lo.x && q.x <= c.hi.x && q.z >= c.lo.z && q.z <= c.hi.z;
}

struct Cut {
  std::vector<DrawnMesh> drawn;
  int hidden = 0;
};
Cut cut(const RenderScene& scene) {
  std::vector<int> all;
  for (int i = 0; i < static_cast<int>(scene.meshes.size()); ++i) all.push_back(i);
  CoveredBoxes covered;
  Cut c;
  c.hidden = covered.cut(scene, all, c.drawn);
  return c;
}

// Checks what became of mesh 0 (under mesh 1): samples over its top face and its sides.
void expectOnlyHiddenLeftOut(const RenderScene& scene, const Cut& c, const std::string& what) {
  const Corners box = cornersOf(scene.meshes[0].model);
  std::vector<Corners> pieces;
  for (const DrawnMesh& d : c.drawn) {
    if (d.mesh != 0) continue;
    const Corners p = cornersOf(d.model);
    pieces.push_back(p);
    EXPECT_GE(p.lo.x, box.lo.x) << what;
    EXPECT_LE(p.hi.x, box.hi.x) << what;
    EXPECT_GE(p.lo.z, box.lo.z) << what;
    EXPECT_LE(p.hi.z, box.hi.z) << what;
    if (d.flat) {
      EXPECT_EQ(d.model[3][1], box.hi.y) << what << ": a flat piece lies in the top face";
    } else {
      EXPECT_EQ(p.lo.y, box.lo.y) << what;
      EXPECT_EQ(p.hi.y, box.hi.y) << what;
    }
    // An edge at the box's outline is the box's edge exactly.
    for (auto [piece, whole] :
         {std::pair{p.lo.x, box.lo.x}, {p.hi.x, box.hi.x}, {p.lo.z, box.lo.z}, {p.hi.z, box.hi.z}})
      if (std::abs(piece - whole) < 1e-3f) {
        EXPECT_EQ(piece, whole) << what;
      }
  }
  // What a piece no longer covers, from the box's top down to its bottom (a box seen from beside
  // shows its new sides), must be hidden.
  const int n = 64;
  for (const float y : {box.hi.y, box.lo.y})
    for (int i = 0; i <= n; ++i)
      for (int j = 0; j <= n; ++j) {
        const float fx = static_cast<float>(i) / n, fz = static_cast<float>(j) / n;
        const Vec3 p(box.lo.x + (box.hi.x - box.lo.x) * fx, y,
                     box.lo.z + (box.hi.z - box.lo.z) * fz);
        bool covered = false;
        for (const Corners& q : pieces)
          covered = covered || (p.x >= q.lo.x && p.x <= q.hi.x && p.z >= q.lo.z && p.z <= q.hi.z);
        if (!covered) {
          EXPECT_TRUE(hiddenBy(scene.camera.position, p, scene.meshes[1]))
              << what << ": (" << p.x << ", " << p.y << ", " << p.z << ") left out but seen";
        }
      }
}

RenderScene scene(Vec3 eye, std::vector<MeshInstance> meshes) {
  RenderScene s;
  s.camera.position = eye;
  s.camera.view = glm::translate(Mat4(1.0f), -eye);  // where the eye is read from
  s.meshes = std::move(meshes);
  return s;
}

TEST(CoveredBoxes, AGroundUnderAWiderLayerIsLeftOutWhole) {
  const RenderScene s = scene({0, 50, -20}, {boxBetween({-100, -2, -100}, {100, 0, 100}),
                                             boxBetween({-400, 0, -400}, {400, 0.02f, 400})});
  const Cut c = cut(s);
  EXPECT_EQ(c.hidden, 1);
  ASSERT_EQ(c.drawn.size(), 1u);
  EXPECT_EQ(c.drawn[0].mesh, 1);
}

// A layer of the ground (a box thinner than a quarter unit lying on it) shows its top alone, from
// above and from beside: its sides, a pixel high, drew a dark seam over the layer below.
TEST(CoveredBoxes, ALayerOfTheGroundIsDrawnAsItsTopFaceFromEverySide) {
  const MeshInstance path = boxBetween({-150, 0, 31}, {150, 0.1f, 49});
  for (const Vec3 eye : {Vec3(0, 155, -35), Vec3(0, 155, 40), Vec3(400, 20, 100)}) {
    const Cut c = cut(scene(eye, {path}));
    ASSERT_EQ(c.drawn.size(), 1u);
    EXPECT_TRUE(c.drawn[0].flat);
    const Mat4& m = c.drawn[0].model;
    EXPECT_EQ(m[3][1], 0.1f);
    EXPECT_EQ(m[3][0] - 0.5f * m[0][0], -150.0f);
    EXPECT_EQ(m[3][0] + 0.5f * m[0][0], 150.0f);
    EXPECT_EQ(m[3][2] - 0.5f * m[2][2], 31.0f);
    EXPECT_EQ(m[3][2] + 0.5f * m[2][2], 49.0f);
  }
  // Thicker, or standing off the ground: a box with sides.
  for (const MeshInstance& box :
       {boxBetween({-150, 0, 31}, {150, 0.3f, 49}), boxBetween({-150, 1, 31}, {150, 1.1f, 49})}) {
    const Cut c = cut(scene({0, 155, -35}, {box}));
    ASSERT_EQ(c.drawn.size(), 1u);
    EXPECT_FALSE(c.drawn[0].flat);
    EXPECT_EQ(c.drawn[0].model, box.model);
  }
}

TEST(CoveredBoxes, LeavesOutOnlyWhatTheUpperTopHides) {
  struct Case {
    const char* what;
    Vec3 eye;
    MeshInstance upper;
    bool cut;
  };
  const MeshInstance ground = boxBetween({-50, 0, -50}, {50, 1, 50});
  const Case cases[] = {
      // Seen from above its footprint: flat pieces round the hidden column.
      {"a path across the middle", {0, 40, -30}, boxBetween({-5, 0, -60}, {5, 2, 60}), true},
      {"a pen inside it", {3, 40, -30}, boxBetween({-20, 0, 10}, {10, 3, 30}), true},
      {"a pen at a corner", {0, 60, 0}, boxBetween({30, 0, 30}, {80, 3, 80}), true},
      {"a pen below a low eye", {0, 20, -45}, boxBetween({-10, 0, -10}, {10, 3, 10}), true},
      // Seen from beside: boxes cut only where the column crosses from side to side.
      {"from beside, a crossing path", {0, 40, -90}, boxBetween({-60, 0, -5}, {60, 2, 5}), true},
      {"from beside, a pen inside", {0, 40, -90}, boxBetween({-10, 0, -10}, {10, 3, 10}), false},
      {"a top at the same height", {0, 40, -30}, boxBetween({-5, 0, -60}, {5, 1, 60}), false},
      {"a see-through path", {0, 40, -30}, boxBetween({-5, 0, -60}, {5, 2, 60}, 0.5f), false},
      {"a top above the eye", {0, 1.5f, -30}, boxBetween({-5, 0, -60}, {5, 2, 60}), false},
  };
  for (const Case& k : cases) {
    const RenderScene s = scene(k.eye, {ground, k.upper});
    const Cut c = cut(s);
    EXPECT_EQ(c.hidden, 0) << k.what;
    const bool changed = c.drawn.size() != 2 || c.drawn[0].model != ground.model;
    EXPECT_EQ(changed, k.cut) << k.what;
    EXPECT_EQ(c.drawn.back().mesh, 1) << k.what << ": the upper box is drawn as it is";
    EXPECT_EQ(c.drawn.back().model, k.upper.model) << k.what;
    expectOnlyHiddenLeftOut(s, c, k.what);
  }
}

TEST(CoveredBoxes, KeepsWhatALaterListOrATurnedBoxMayShow) {
  const MeshInstance ground = boxBetween({-50, 0, -50}, {50, 1, 50});
  const MeshInstance path = boxBetween({-5, 0, -60}, {5, 2, 60});
  MeshInstance turned = path;
  turned.model = glm::rotate(path.model, 0.1f, Vec3(0, 1, 0));
  MeshInstance sphere = path;
  sphere.kind = MeshKind::Sphere;
  const struct {
    const char* what;
    std::vector<MeshInstance> meshes;
  } cases[] = {
      {"the upper box listed first", {path, ground}},
      {"a turned upper box", {ground, turned}},
      {"an upper mesh that is no box", {ground, sphere}},
  };
  for (const auto& k : cases) {
    const Cut c = cut(scene({0, 40, -30}, k.meshes));
    ASSERT_EQ(c.drawn.size(), 2u) << k.what;
    for (int i = 0; i < 2; ++i) EXPECT_EQ(c.drawn[i].model, k.meshes[i].model) << k.what;
  }
}

}  // namespace covered
}  // namespace
}  // namespace otlak
