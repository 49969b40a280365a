// The flat pieces that lie on the ground of a farm (fields, paths, pads, pen floors, markings)
// never share a top face with a piece they overlap: two coplanar faces flicker in stripes as the
// camera moves, because the depth buffer cannot order them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Engine.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "support/TestSupport.h"

namespace otlak {
namespace {

// Thinner than this and starting this near the ground: a ground piece
constexpr float kFlat = 0.5f;
constexpr float kMinGap = 0.015f;     // tops closer than this fight at the far end of the view
constexpr float kMinOverlap = 0.05f;  // shared edges are not overlaps

struct Piece {
  std::string path;
  Vec3 lo, hi;  // world box
};

std::vector<Piece> groundPieces(Scene& scene) {
  std::vector<Piece> out;
  for (MeshRenderer* r : scene.findObjectsOfType<MeshRenderer>()) {
    if (!r->enabled() || !r->gameObject().activeInHierarchy()) continue;
    const Mat4 m = r->transform().localToWorldMatrix() *
                   glm::translate(Mat4(1.0f), r->meshOffset()) *
                   glm::scale(Mat4(1.0f), r->meshScale());
    Vec3 lo(1e9f), hi(-1e9f);
    for (int i = 0; i < 8; ++i) {
      const Vec3 corner((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f);
      const Vec3 w(m * Vec4(corner, 1.0f));
      lo = glm::min(lo, w);
      hi = glm::max(hi, w);
    }
    if (hi.y - lo.y < kFlat && lo.y < kFlat && hi.y > -kFlat)
      out.push_back({r->gameObject().path(), lo, hi});
  }
  return out;
}

std::vector<std::string> coplanarPairs(Scene& scene) {
  const std::vector<Piece> pieces = groundPieces(scene);
  std::vector<std::string> clashes;
  for (std::size_t i = 0; i < pieces.size(); ++i)
    for (std::size_t j = i + 1; j < pieces.size(); ++j) {
      const Piece& a = pieces[i];
      const Piece& b = pieces[j];
      const float ox = std::min(a.hi.x, b.hi.x) - std::max(a.lo.x, b.lo.x);
      const float oz = std::min(a.hi.z, b.hi.z) - std::max(a.lo.z, b.lo.z);
      if (ox <= kMinOverlap || oz <= kMinOverlap) continue;
      if (std::fabs(a.hi.y - b.hi.y) >= kMinGap) continue;
      std::ostringstream s;
      s << a.path << " and " << b.path << " both end at " << a.hi.y << " / " << b.hi.y;
      clashes.push_back(s.str());
    }
  return clashes;
}

TEST(GroundLayers, TwoOverlappingPiecesAtOneHeightAreFound) {
  test::EngineFixture fx;
  fx.load(R"({"objects": [
    {"name": "forest", "position": [0, 0.02, 0], "scale": [40, 0.04, 40], "components": [{"type": "MeshRenderer", "mesh": "box"}]},
    {"name": "beach", "position": [30, 0.02, 0], "scale": [40, 0.04, 40], "components": [{"type": "MeshRenderer", "mesh": "box"}]},
    {"name": "path", "position": [0, 0.04, 0], "scale": [4, 0.08, 100], "components": [{"type": "MeshRenderer", "mesh": "box"}]},
    {"name": "besideIt", "position": [100, 0.02, 0], "scale": [20, 0.04, 20], "components": [{"type": "MeshRenderer", "mesh": "box"}]},
    {"name": "touching", "position": [120, 0.02, 0], "scale": [20, 0.04, 20], "components": [{"type": "MeshRenderer", "mesh": "box"}]}
  ]})");
  fx.frames(1);
  const std::vector<std::string> clashes = coplanarPairs(fx.scene());
  ASSERT_EQ(clashes.size(), 1u) << ::testing::PrintToString(clashes);
  EXPECT_NE(clashes[0].find("/forest and /beach"), std::string::npos) << clashes[0];
}

class FarmGroundLayers : public ::testing::TestWithParam<std::string> {};

TEST_P(FarmGroundLayers, NoTwoOverlappingGroundPiecesShareATopFace) {
  test::EngineFixture fx;
  fx.engine().loadLevelNow(GetParam());
  fx.frames(2);
  ASSERT_EQ(fx.engine().log().errorCount(), 0u)
      << ::testing::PrintToString(fx.engine().log().errors());
  ASSERT_GT(groundPieces(fx.scene()).size(), 10u);
  EXPECT_EQ(coplanarPairs(fx.scene()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Farms, FarmGroundLayers, ::testing::Values("level1", "level2"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace otlak
