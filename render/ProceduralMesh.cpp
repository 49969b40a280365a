#include "render/ProceduralMesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace otlak::render {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kSegments = 12;  // around cylinders, cones and capsules: low-poly on purpose

struct Tri {
  Vec3 a, b, c;  // counter-clockwise seen from outside
};

void quad(std::vector<Tri>& out, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {  // a b c d counter-clockwise
  out.push_back({a, b, c});
  out.push_back({a, c, d});
}

std::vector<Tri> box() {
  std::vector<Tri> t;
  const float h = 0.5f;
  // +x, -x, +y, -y, +z, -z faces.
  quad(t, {h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h});
  quad(t, {-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h});
  quad(t, {-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h});
  quad(t, {-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h});
  quad(t, {h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h});
  quad(t, {-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h});
  return t;
}

std::vector<Tri> plane() {
  std::vector<Tri> t;
  const float h = 0.5f;
  quad(t, {-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h});
  return t;
}

std::vector<Tri> icosphere() {
  const float p = (1.0f + std::sqrt(5.0f)) / 2.0f;
  std::vector<Vec3> v = {{-1, p, 0},  {1, p, 0},  {-1, -p, 0}, {1, -p, 0}, {0, -1, p},  {0, 1, p},
                         {0, -1, -p}, {0, 1, -p}, {p, 0, -1},  {p, 0, 1},  {-p, 0, -1}, {-p, 0, 1}};
  for (Vec3& x : v) x = glm::normalize(x) * 0.5f;
  std::vector<std::array<int, 3>> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                       {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                       {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                       {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
  // One subdivision: 80 faces, round enough to read as a ball, still visibly faceted.
  std::map<std::pair<int, int>, int> mid;
  auto midpoint = [&](int a, int b) {
    const auto key = std::minmax(a, b);
    auto it = mid.find(key);
    if (it != mid.end()) return it->second;
    v.push_back(glm::normalize(v[a] + v[b]) * 0.5f);
    const int i = static_cast<int>(v.size()) - 1;
    mid.emplace(key, i);
    return i;
  };
  std::vector<Tri> t;
  for (const auto& tri : f) {
    const int a = midpoint(tri[0], tri[1]), b = midpoint(tri[1], tri[2]),
              c = midpoint(tri[2], tri[0]);
    for (const auto& s :
         {std::array<int, 3>{tri[0], a, c}, {tri[1], b, a}, {tri[2], c, b}, {a, b, c}})
      t.push_back({v[s[0]], v[s[1]], v[s[2]]});
  }
  return t;
}

Vec3 ring(float angle, float radius, float y) {
  return {std::sin(angle) * radius, y, std::cos(angle) * radius};
}

// A solid of revolution from a profile of (radius, y) points, bottom to top; zero radius ends
// close.
std::vector<Tri> lathe(const std::vector<Vec2>& profile) {
  std::vector<Tri> t;
  for (int s = 0; s < kSegments; ++s) {
    const float a0 = 2.0f * kPi * static_cast<float>(s) / kSegments;
    const float a1 = 2.0f * kPi * static_cast<float>(s + 1) / kSegments;
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
      const Vec2 lo = profile[i], hi = profile[i + 1];
      const Vec3 p00 = ring(a0, lo.x, lo.y), p01 = ring(a1, lo.x, lo.y);
      const Vec3 p10 = ring(a0, hi.x, hi.y), p11 = ring(a1, hi.x, hi.y);
      if (lo.x > 0.0f) t.push_back({p00, p01, p11});
      if (hi.x > 0.0f) t.push_back({p00, p11, p10});
    }
  }
  return t;
}

std::vector<Tri> cylinder() { return lathe({{0, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {0, 0.5f}}); }
std::vector<Tri> cone() { return lathe({{0, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}}); }

// A capsule squeezed into the unit cube: a cylinder of height 0.5 between half-height domes, so
// a y scale of 2 gives the usual capsule of radius 0.5 and height 2.
std::vector<Tri> capsule() {
  std::vector<Vec2> profile;
  const int cap = 3;
  for (int i = 0; i <= cap; ++i) {
    const float a = -kPi / 2 + (kPi / 2) * static_cast<float>(i) / cap;
    profile.push_back({std::cos(a) * 0.5f, -0.25f + std::sin(a) * 0.25f});
  }
  for (int i = 0; i <= cap; ++i) {
    const float a = (kPi / 2) * static_cast<float>(i) / cap;
    profile.push_back({std::cos(a) * 0.5f, 0.25f + std::sin(a) * 0.25f});
  }
  profile.front().x = 0.0f;
  profile.back().x = 0.0f;
  return lathe(profile);
}

Vec3 faceNormal(Vec3 a, Vec3 b, Vec3 c, Vec3 fallback) {
  const Vec3 n = glm::cross(b - a, c - a);
  const float l = glm::length(n);
  return l > 1e-9f ? n / l : fallback;
}

}  // namespace

MeshData buildMesh(MeshKind kind) {
  std::vector<Tri> tris;
  switch (kind) {
    case MeshKind::Box:
      tris = box();
      break;
    case MeshKind::Sphere:
      tris = icosphere();
      break;
    case MeshKind::Cylinder:
      tris = cylinder();
      break;
    case MeshKind::Cone:
      tris = cone();
      break;
    case MeshKind::Capsule:
      tris = capsule();
      break;
    case MeshKind::Plane:
      tris = plane();
      break;
  }
  MeshData m;
  m.vertices.reserve(tris.size() * 3);
  for (const Tri& t : tris) {
    const Vec3 n = faceNormal(t.a, t.b, t.c, Vec3(0, 1, 0));
    m.vertices.push_back({t.a, n});
    m.vertices.push_back({t.b, n});
    m.vertices.push_back({t.c, n});
  }
  return m;
}

IndexedMesh shareCorners(const MeshData& flat) {
  IndexedMesh out;
  // Per position, the vertices there; `claimed` ones carry some triangle's normal already.
  struct Slot {
    std::uint16_t index;
    bool claimed;
  };
  auto less = [](const Vec3& a, const Vec3& b) {
    return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
  };
  std::map<Vec3, std::vector<Slot>, decltype(less)> at(less);
  auto add = [&](Vec3 p, Vec3 n, bool claimed) {
    out.vertices.push_back({p, n});
    const auto i = static_cast<std::uint16_t>(out.vertices.size() - 1);
    at[p].push_back({i, claimed});
    return i;
  };
  for (std::size_t t = 0; t + 2 < flat.vertices.size(); t += 3) {
    const MeshVertex* v = &flat.vertices[t];
    const Vec3 n = v[0].normal;
    // Which corner goes last (rotations keep the winding), and which vertex it uses there: one
    // that already has this normal, else one not yet claimed, else a new one.
    int best = -1, bestRank = 3;
    std::uint16_t bestIndex = 0;
    for (int r = 0; r < 3; ++r) {
      auto it = at.find(v[r].position);
      if (it == at.end()) continue;
      for (const Slot& s : it->second) {
        const int rank = s.claimed ? (out.vertices[s.index].normal == n ? 0 : 3) : 1;
        if (rank < bestRank) {
          best = r;
          bestRank = rank;
          bestIndex = s.index;
        }
      }
    }
    if (best < 0) {
      best = 2;
      bestIndex = add(v[2].position, n, true);
    } else if (bestRank == 1) {
      out.vertices[bestIndex].normal = n;
      for (Slot& s : at[v[best].position])
        if (s.index == bestIndex) s.claimed = true;
    }
    for (int k = 1; k <= 2; ++k) {  // the two corners before it, in winding order
      const Vec3 p = v[(best + k) % 3].position;
      auto it = at.find(p);
      out.indices.push_back(it != at.end() ? it->second.front().index : add(p, n, false));
    }
    out.indices.push_back(bestIndex);
  }
  return out;
}

}  // namespace otlak::render
