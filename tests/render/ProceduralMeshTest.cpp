// The meshes the renderer builds on the CPU, checked without GL: each kind's triangle count, that
// it fills the unit cube, that every face is flat-shaded with a unit normal wound counter-clockwise
// about it and pointing out, and that the solids are closed (every edge shared by exactly two faces
// running it in opposite directions), which makes their signed volume their real volume. The plane
// is one open face: only its four sides have no other face. The indexed copy the GPU gets draws the
// same faces.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "render/ProceduralMesh.h"
#include "support/TestSupport.h"

namespace otlak::render {
namespace {

struct MeshCase {
  std::string name;
  MeshKind kind;
  int triangles;
  int rimEdges;     // edges of one face only: none on a solid, the plane's four sides
  float minVolume;  // signed volume bounds
  float maxVolume;
};
void PrintTo(const MeshCase& c, std::ostream* os) { *os << c.name; }

constexpr float kPi = 3.14159265358979f;
// Polygons of 12 sides stand in for circles: a 12-gon of circumradius 0.5 has area 0.75.
const MeshCase kMeshes[] = {
    {"box", MeshKind::Box, 12, 0, 1.0f, 1.0f},
    {"sphere", MeshKind::Sphere, 80, 0, 0.45f, 4.0f / 3.0f * kPi * 0.125f},  // inside its ball
    {"cylinder", MeshKind::Cylinder, 48, 0, 0.75f, 0.75f},                   // 12-sided prism
    {"cone", MeshKind::Cone, 24, 0, 0.25f, 0.25f},                           // 12-sided pyramid
    // Between the straight middle (0.375) and the round capsule it approximates (~0.654).
    {"capsule", MeshKind::Capsule, 144, 0, 0.375f, 0.6545f},
    {"plane", MeshKind::Plane, 2, 4, 0.0f, 0.0f},
};

TEST(ProceduralMesh, EveryMeshKindHasACase) {
  EXPECT_EQ(std::size(kMeshes), otlakEnumNames(MeshKind{}).size());
  EXPECT_EQ(static_cast<std::size_t>(kMeshKindCount), otlakEnumNames(MeshKind{}).size())
      << "MeshLibrary keeps one GPU mesh per kind";
}

class ProceduralMeshKind : public ::testing::TestWithParam<MeshCase> {};

TEST_P(ProceduralMeshKind, FillsTheUnitCubeWithOutwardFlatFaces) {
  const MeshCase& c = GetParam();
  const MeshData m = buildMesh(c.kind);
  ASSERT_EQ(m.vertices.size(), static_cast<std::size_t>(3 * c.triangles));

  Vec3 lo(1e9f), hi(-1e9f);
  for (const MeshVertex& v : m.vertices) {
    lo = glm::min(lo, v.position);
    hi = glm::max(hi, v.position);
  }
  const float yExtent = c.kind == MeshKind::Plane ? 0.0f : 0.5f;
  for (int axis = 0; axis < 3; ++axis) {
    const float half = axis == 1 ? yExtent : 0.5f;
    EXPECT_NEAR(lo[axis], -half, 1e-5f) << "axis " << axis;
    EXPECT_NEAR(hi[axis], half, 1e-5f) << "axis " << axis;
  }

  for (std::size_t f = 0; f < m.vertices.size(); f += 3) {
    SCOPED_TRACE("face " + std::to_string(f / 3));
    const Vec3 a = m.vertices[f].position, b = m.vertices[f + 1].position,
               c3 = m.vertices[f + 2].position;
    const Vec3 n = m.vertices[f].normal;
    const Vec3 cross = glm::cross(b - a, c3 - a);
    ASSERT_GT(glm::length(cross), 1e-6f) << "a degenerate triangle";
    EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
    EXPECT_EQ(m.vertices[f + 1].normal, n) << "flat shading: one normal per face";
    EXPECT_EQ(m.vertices[f + 2].normal, n) << "flat shading: one normal per face";
    EXPECT_GT(glm::dot(glm::normalize(cross), n), 0.9999f) << "wound clockwise about its normal";
    if (c.rimEdges == 0)
      EXPECT_GT(glm::dot(n, (a + b + c3) / 3.0f), 0.0f) << "a face looking into the solid";
    else
      EXPECT_EQ(n, Vec3(0, 1, 0));
  }
}

// Positions on a 1e-4 grid, so the seam of a solid of revolution (angle 2 pi against 0) matches.
using GridPoint = std::tuple<long, long, long>;
GridPoint onGrid(Vec3 p) {
  return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
}

TEST_P(ProceduralMeshKind, EdgesPairUpOutsideAnOpenRimAndEncloseTheExpectedVolume) {
  const MeshCase& c = GetParam();
  const MeshData m = buildMesh(c.kind);
  std::map<std::pair<GridPoint, GridPoint>, int> directed;
  float volume = 0.0f;
  for (std::size_t f = 0; f < m.vertices.size(); f += 3) {
    const Vec3 p[3] = {m.vertices[f].position, m.vertices[f + 1].position,
                       m.vertices[f + 2].position};
    for (int e = 0; e < 3; ++e) ++directed[{onGrid(p[e]), onGrid(p[(e + 1) % 3])}];
    volume += glm::dot(p[0], glm::cross(p[1], p[2])) / 6.0f;
  }
  int doubled = 0, unpaired = 0;
  for (const auto& [edge, count] : directed) {
    if (count != 1) ++doubled;
    if (!directed.count({edge.second, edge.first})) ++unpaired;
  }
  EXPECT_EQ(doubled, 0) << "two faces running an edge the same way: one is wound the wrong way";
  EXPECT_EQ(unpaired, c.rimEdges) << "edges with no face on their other side";
  EXPECT_GE(volume, c.minVolume - 1e-4f);
  EXPECT_LE(volume, c.maxVolume + 1e-4f);
}

// The indexed mesh the GPU gets gives back each flat triangle, corners in the same order up to a
// rotation (so the winding holds), with the face's normal on its last corner (the one a flat
// shader input takes), from fewer vertices.
TEST_P(ProceduralMeshKind, SharedCornersDrawTheSameFacesFromFewerVertices) {
  const MeshData flat = buildMesh(GetParam().kind);
  const IndexedMesh shared = shareCorners(flat);
  ASSERT_EQ(shared.indices.size(), flat.vertices.size());
  EXPECT_LT(shared.vertices.size(), flat.vertices.size());
  for (std::size_t t = 0; t < flat.vertices.size(); t += 3) {
    const Vec3 a = flat.vertices[t].position, b = flat.vertices[t + 1].position,
               c = flat.vertices[t + 2].position;
    const Vec3 p0 = shared.vertices[shared.indices[t]].position,
               p1 = shared.vertices[shared.indices[t + 1]].position;
    const MeshVertex& last = shared.vertices[shared.indices[t + 2]];
    const bool sameCycle = (p0 == a && p1 == b && last.position == c) ||
                           (p0 == b && p1 == c && last.position == a) ||
                           (p0 == c && p1 == a && last.position == b);
    ASSERT_TRUE(sameCycle) << "triangle " << t / 3;
    ASSERT_EQ(last.normal, flat.vertices[t].normal) << "triangle " << t / 3;
  }
}

TEST(ProceduralMesh, ABoxIsDrawnFromAThirdOfItsFlatVertices) {
  // 36 flat corners; the two triangles of a side share a normal and so may share a last corner:
  // at least the 8 corners, and at most one vertex per triangle.
  const IndexedMesh box = shareCorners(buildMesh(MeshKind::Box));
  EXPECT_GE(box.vertices.size(), 8u);
  EXPECT_LE(box.vertices.size(), 12u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, ProceduralMeshKind, ::testing::ValuesIn(kMeshes), test::ByName{});

}  // namespace
}  // namespace otlak::render
