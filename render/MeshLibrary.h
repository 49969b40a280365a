#pragma once
// GPU copies of the procedural meshes, one vertex and one index buffer per mesh kind (corners
// shared, see shareCorners), built on first use. Needs the GL context current for its whole life.

#include <array>

#include "render/Gl.h"
#include "render/ProceduralMesh.h"

namespace otlak::render {

class MeshLibrary {
 public:
  struct GpuMesh {
    GLuint vertexArray = 0;  // mesh attributes 0..1 bound; instance attributes are set per draw
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;  // unsigned shorts, three a triangle
    GLsizei indexCount = 0;
    GLsizei vertexCount = 0;
  };

  MeshLibrary() = default;
  ~MeshLibrary();
  MeshLibrary(const MeshLibrary&) = delete;
  MeshLibrary& operator=(const MeshLibrary&) = delete;

  const GpuMesh& get(MeshKind kind);  // builds it the first time
  // Into the bound vertex array: the mesh's attributes 0 (position) and 1 (normal), and its
  // index buffer.
  static void bindMesh(const GpuMesh& mesh);

 private:
  std::array<GpuMesh, kMeshKindCount> meshes_{};
};

}  // namespace otlak::render
