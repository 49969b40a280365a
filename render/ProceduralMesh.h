#pragma once
// The low-poly meshes every MeshRenderer draws, built on the CPU: flat-shaded triangle lists,
// each face wound counter-clockwise about its outward normal.
//
// Every mesh fills the unit cube centred on the origin (x, y, z in [-0.5, 0.5]); the plane is the
// unit square at y = 0 facing +y. The object's scale (and the MeshRenderer's blend-shape scale and
// offset) size and place it.

#include <cstdint>
#include <vector>

#include "engine/core/Math.h"
#include "engine/graphics/MeshRenderer.h"

namespace otlak::render {

inline constexpr int kMeshKindCount = 6;  // MeshKind::Box .. MeshKind::Plane

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
};

struct MeshData {
  std::vector<MeshVertex> vertices;  // a triangle list, three per face, no index buffer
};

MeshData buildMesh(MeshKind kind);

// The same triangles with shared corners: each triangle's normal is carried by its last corner
// (the provoking vertex of a `flat` shader input), so a corner is shaded once for all the faces
// that meet there instead of once per face. Corners keep their order within each triangle.
struct IndexedMesh {
  std::vector<MeshVertex> vertices;
  std::vector<std::uint16_t> indices;  // three a triangle
};

IndexedMesh shareCorners(const MeshData& flat);

}  // namespace otlak::render
