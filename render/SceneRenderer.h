#pragma once
// The 3D pass: every mesh instance with a directional light and sky/ground ambient, instanced by
// mesh kind, the scene's blob shadows on the ground, then the see-through meshes back to front.
// Draws into the framebuffer bound when draw() is called. Needs the GL context current for its
// whole life.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "render/ChangedPixels.h"
#include "render/CoveredBoxes.h"
#include "render/MeshLibrary.h"
#include "render/RenderScene.h"
#include "render/ShaderProgram.h"

namespace otlak::render {

class Frustum;

struct SceneStats {
  GlCounts gl;        // draws: instanced draws of meshes and the shadow draw
  int instances = 0;  // mesh instances drawn
  int culled = 0;     // mesh instances left out: wholly outside the view, or between pixels
  int shadows = 0;    // blob shadows drawn
};

class SceneRenderer {
 public:
  static std::unique_ptr<SceneRenderer> create(std::string& error);  // compiles the shaders
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Clears colour, depth and stencil of the bound framebuffer and draws the scene at its size;
  // with `only`, just those pixels (the rest is left as it is, and what cannot reach them is not
  // sent). Needs cull() of the same scene at the same size first (a frame drawn in parts culls
  // once).
  void draw(const RenderScene& scene, int width, int height, const PixelRect* only = nullptr);
  // Notes what of the scene may show at all on the bound width x height target: the meshes and
  // blob shadows not wholly outside the view, the shadows strongest first; none wholly inside
  // `hidden` (pixels something drawn later paints over); on a target without multisampling no
  // mesh that covers no pixel centre (a far fence post in a small window).
  void cull(const RenderScene& scene, int width, int height, const PixelRect& hidden = {});
  // Whether cull() leaves out what is hidden or between pixel centres (on unless turned off,
  // which sends it all only to show that this changes nothing).
  void leaveOutUnseen(bool on) { leaveOutUnseen_ = on; }
  const SceneStats& stats() const { return stats_; }  // of the last draw()

 private:
  SceneRenderer() = default;
  struct Batch;  // a run of see-through instances of one mesh in the shared instance buffer
  // One per mesh kind and handedness (and one of flat pieces): its instances and a vertex array
  // reading the mesh and them, so an opaque batch is one bind and one draw. What was sent last is
  // kept so an unchanged batch (a farm standing still) is not sent again.
  struct OpaqueBatch {
    GLuint vertexArray = 0, instanceBuffer = 0;
    std::vector<float> data, sent;
  };
  struct Faces {
    int cull = -1, front = -1;  // unknown at first
  };
  void makeBatch(OpaqueBatch& b, MeshKind kind);
  void setFaces(bool doubleSided, bool mirrored);  // culling and winding, set when they change
  void drawBatches(const std::vector<Batch>& batches);
  void drawShadows(const RenderScene& scene, const Mat4& viewProjection, const Frustum* part);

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
  std::array<OpaqueBatch, 1 + kMeshKindCount * 2> opaque_;
  std::vector<std::pair<float, int>> blended_;  // eye depth, mesh index
  std::pair<GLint, GLint> samplesOf_{-1, 1};    // framebuffer binding, its GL_SAMPLES
  Faces faces_;
  std::vector<float> instanceData_;  // the see-through instances, reused each frame
  std::vector<float> shadowData_, shadowSent_;
  std::vector<int> shadowOrder_;
  std::vector<int> visible_;      // meshes in the view, by cull()
  std::vector<DrawnMesh> drawn_;  // those, covered boxes cut to what shows
  CoveredBoxes covered_;
  std::vector<int> visibleShadows_;  // shadows in the view, strongest first
  int culled_ = 0;                   // meshes cull() left out
  bool leaveOutUnseen_ = true;
  SceneStats stats_;
};

}  // namespace otlak::render
