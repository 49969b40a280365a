#pragma once
// GPU copies of the procedural meshes, one vertex buffer per mesh kind, built on first use. Needs
// the GL context current for its whole life.

#include <array>

#include "render/Gl.h"
#include "render/ProceduralMesh.h"

namespace otlak::render {

class MeshLibrary {
 public:
  struct GpuMesh {
    GLuint vertexArray = 0;  // mesh attributes 0..1 bound; instance attributes are set per draw
    GLuint vertexBuffer = 0;
    GLsizei vertexCount = 0;
  };

  MeshLibrary() = default;
  ~MeshLibrary();
  MeshLibrary(const MeshLibrary&) = delete;
  MeshLibrary& operator=(const MeshLibrary&) = delete;

  const GpuMesh& get(MeshKind kind);  // builds it the first time

 private:
  std::array<GpuMesh, kMeshKindCount> meshes_{};
};

}  // namespace otlak::render
