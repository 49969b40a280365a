#pragma once
// The 3D pass: every mesh instance with a directional light and sky/ground ambient, instanced by
// mesh kind, the scene's blob shadows on the ground, then the see-through meshes back to front.
// Draws into the framebuffer bound when draw() is called. Needs the GL context current for its
// whole life.

#include <memory>
#include <string>
#include <vector>

#include "render/MeshLibrary.h"
#include "render/RenderScene.h"
#include "render/ShaderProgram.h"

namespace otlak::render {

struct SceneStats {
  int drawCalls = 0;  // instanced draws of meshes and the shadow draw
  int instances = 0;  // mesh instances drawn
  int shadows = 0;    // blob shadows drawn
};

class SceneRenderer {
 public:
  static std::unique_ptr<SceneRenderer> create(std::string& error);  // compiles the shaders
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Clears colour, depth and stencil of the bound framebuffer and draws the scene at its size.
  void draw(const RenderScene& scene, int width, int height);
  const SceneStats& stats() const { return stats_; }  // of the last draw()

 private:
  SceneRenderer() = default;
  struct Batch;
  void drawBatches(const std::vector<Batch>& batches);
  void drawShadows(const RenderScene& scene, const Mat4& viewProjection);

  ShaderProgram meshProgram_;
  ShaderProgram shadowProgram_;
  MeshLibrary meshes_;
  GLuint instanceBuffer_ = 0;
  GLuint shadowArray_ = 0;
  GLuint shadowQuad_ = 0;
  GLuint shadowInstances_ = 0;
  GLint uViewProjection_ = -1, uToLight_ = -1, uLightColor_ = -1, uSkyAmbient_ = -1,
        uGroundAmbient_ = -1;
  GLint uShadowViewProjection_ = -1;
  std::vector<float> instanceData_;  // reused each frame
  std::vector<float> shadowData_;
  std::vector<int> shadowOrder_;
  SceneStats stats_;
};

}  // namespace otlak::render
