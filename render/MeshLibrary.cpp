/*
 * Builds a mesh on the CPU the first time its kind is asked for, copies it into GL buffers and
 * hands back that same entry from then on. A nonzero vertex array name marks an entry as built,
 * for the lookup and for the destructor alike. The attribute layout is set by a separate step that
 * writes into whatever vertex array is bound, so it can also serve other vertex arrays over the
 * same buffers.
 */
#include "render/MeshLibrary.h"

#include <cstddef>
#include <cstdint>

namespace otlak::render {

MeshLibrary::~MeshLibrary() {
  for (GpuMesh& m : meshes_) {
    if (!m.vertexArray) continue;
    glDeleteVertexArrays(1, &m.vertexArray);
    glDeleteBuffers(1, &m.vertexBuffer);
    glDeleteBuffers(1, &m.indexBuffer);
  }
}

const MeshLibrary::GpuMesh& MeshLibrary::get(MeshKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  GpuMesh& m = meshes_[index < meshes_.size() ? index : 0];
  if (m.vertexArray) return m;
  const IndexedMesh data = shareCorners(buildMesh(kind));
  m.vertexCount = static_cast<GLsizei>(data.vertices.size());
  m.indexCount = static_cast<GLsizei>(data.indices.size());
  glGenVertexArrays(1, &m.vertexArray);
  glGenBuffers(1, &m.vertexBuffer);
  glGenBuffers(1, &m.indexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, m.vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
               data.vertices.data(), GL_STATIC_DRAW);
  // Must come before the index buffer is bound, or that binding would land in whichever vertex
  // array was current before.
  glBindVertexArray(m.vertexArray);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indexBuffer);  // part of the vertex array's state
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint16_t)),
               data.indices.data(), GL_STATIC_DRAW);
  bindMesh(m);
  // Unbound so that a later index buffer bind cannot change this mesh's vertex array.
  glBindVertexArray(0);
  return m;
}

void MeshLibrary::bindMesh(const GpuMesh& m) {
  glBindBuffer(GL_ARRAY_BUFFER, m.vertexBuffer);
  const GLsizei stride = sizeof(MeshVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indexBuffer);
}

}  // namespace otlak::render
