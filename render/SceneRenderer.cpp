#include "render/SceneRenderer.h"

#include <algorithm>
#include <cmath>

namespace otlak::render {

namespace {

const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec4 vColor;
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  // Normal matrix of rotation * scale without an inverse: divide by the squared axis scales.
  vec3 s2 = vec3(dot(iModel0.xyz, iModel0.xyz), dot(iModel1.xyz, iModel1.xyz), dot(iModel2.xyz, iModel2.xyz));
  vNormal = mat3(model) * (aNormal / max(s2, vec3(1e-8)));
  vColor = iColor;
  gl_Position = uViewProjection * (model * vec4(aPosition, 1.0));
}
)";

const char* kMeshFragment = R"(#version 300 es
precision mediump float;
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
out vec4 oColor;
void main() {
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  float diffuse = max(dot(n, uToLight), 0.0);
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
  oColor = vec4(vColor.rgb * (ambient + uLightColor * diffuse), vColor.a);
}
)";

const char* kShadowVertex = R"(#version 300 es
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec3 iCenter;
layout(location = 2) in vec3 iRadiiStrength;
uniform mat4 uViewProjection;
out vec2 vUv;
out float vStrength;
void main() {
  vUv = aCorner;
  vStrength = iRadiiStrength.z;
  vec3 p = iCenter + vec3(aCorner.x * iRadiiStrength.x, 0.0, aCorner.y * iRadiiStrength.y);
  gl_Position = uViewProjection * vec4(p, 1.0);
}
)";

const char* kShadowFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in float vStrength;
out vec4 oColor;
void main() {
  float a = vStrength * (1.0 - smoothstep(0.45, 1.0, length(vUv)));
  if (a < 0.01) discard;
  oColor = vec4(0.04, 0.07, 0.02, a);
}
)";

constexpr int kInstanceFloats = 20;   // model (16), colour (4)
constexpr GLuint kDrawnBit = 0x80;    // stencil: opaque geometry covers this pixel
constexpr float kShadowLift = 0.35f;  // above the ground plane and every flat piece lying on it

int batchKey(const MeshInstance& m, bool mirrored) {
  return static_cast<int>(m.kind) * 2 + (mirrored ? 1 : 0);
}

bool mirrored(const Mat4& m) { return glm::determinant(Mat4(m)) < 0.0f; }

}  // namespace

struct SceneRenderer::Batch {
  const MeshLibrary::GpuMesh* mesh;
  int first;  // instance index in instanceData_
  int count;
  bool mirrored;
  bool doubleSided;
};

std::unique_ptr<SceneRenderer> SceneRenderer::create(std::string& error) {
  std::unique_ptr<SceneRenderer> r(new SceneRenderer());
  if (!r->meshProgram_.build("mesh", kMeshVertex, kMeshFragment, error)) return nullptr;
  if (!r->shadowProgram_.build("shadow", kShadowVertex, kShadowFragment, error)) return nullptr;
  r->uViewProjection_ = r->meshProgram_.uniform("uViewProjection");
  r->uToLight_ = r->meshProgram_.uniform("uToLight");
  r->uLightColor_ = r->meshProgram_.uniform("uLightColor");
  r->uSkyAmbient_ = r->meshProgram_.uniform("uSkyAmbient");
  r->uGroundAmbient_ = r->meshProgram_.uniform("uGroundAmbient");
  r->uShadowViewProjection_ = r->shadowProgram_.uniform("uViewProjection");
  glGenBuffers(1, &r->instanceBuffer_);

  glGenVertexArrays(1, &r->shadowArray_);
  glGenBuffers(1, &r->shadowQuad_);
  glGenBuffers(1, &r->shadowInstances_);
  glBindVertexArray(r->shadowArray_);
  const float corners[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
  glBindBuffer(GL_ARRAY_BUFFER, r->shadowQuad_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, r->shadowInstances_);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                        reinterpret_cast<const void*>(3 * sizeof(float)));
  glVertexAttribDivisor(2, 1);
  glBindVertexArray(0);
  if (std::string e = takeGlErrors(); !e.empty()) {
    error = "setting up the scene renderer: " + e;
    return nullptr;
  }
  return r;
}

SceneRenderer::~SceneRenderer() {
  glDeleteBuffers(1, &instanceBuffer_);
  glDeleteBuffers(1, &shadowQuad_);
  glDeleteBuffers(1, &shadowInstances_);
  glDeleteVertexArrays(1, &shadowArray_);
}

void SceneRenderer::draw(const RenderScene& scene, int width, int height) {
  stats_ = {};
  glViewport(0, 0, width, height);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xff);
  glClearColor(scene.clearColor.x, scene.clearColor.y, scene.clearColor.z, scene.clearColor.w);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  if (width <= 0 || height <= 0) return;

  const Mat4 viewProjection = scene.camera.projection * scene.camera.view;

  // Split opaque from see-through; opaque sorted by mesh so each kind is one instanced draw,
  // see-through back to front so blending composes.
  std::vector<int> opaque, blended;
  opaque.reserve(scene.meshes.size());
  for (int i = 0; i < static_cast<int>(scene.meshes.size()); ++i) {
    const MeshInstance& m = scene.meshes[i];
    if (m.color.w <= 0.0f) continue;
    (m.color.w < 0.999f ? blended : opaque).push_back(i);
  }
  std::vector<int> keys(scene.meshes.size());
  std::vector<char> flips(scene.meshes.size());
  for (int i : opaque) {
    flips[i] = mirrored(scene.meshes[i].model);
    keys[i] = batchKey(scene.meshes[i], flips[i]);
  }
  std::stable_sort(opaque.begin(), opaque.end(), [&](int a, int b) { return keys[a] < keys[b]; });
  std::vector<float> depth(scene.meshes.size());
  for (int i : blended) {
    flips[i] = mirrored(scene.meshes[i].model);
    // GL eye space looks down -z: the farthest has the most negative z and goes first.
    depth[i] = (scene.camera.view * scene.meshes[i].model[3]).z;
  }
  std::stable_sort(blended.begin(), blended.end(),
                   [&](int a, int b) { return depth[a] < depth[b]; });

  // One instance buffer for the frame: opaque first, then see-through.
  instanceData_.clear();
  instanceData_.reserve((opaque.size() + blended.size()) * kInstanceFloats);
  auto pack = [&](const std::vector<int>& order, std::vector<Batch>& out) {
    for (int i : order) {
      const MeshInstance& m = scene.meshes[i];
      const int index = static_cast<int>(instanceData_.size() / kInstanceFloats);
      const float* f = &m.model[0][0];
      instanceData_.insert(instanceData_.end(), f, f + 16);
      instanceData_.insert(instanceData_.end(), {m.color.x, m.color.y, m.color.z, m.color.w});
      const MeshLibrary::GpuMesh* mesh = &meshes_.get(m.kind);
      if (!out.empty() && out.back().mesh == mesh &&
          out.back().mirrored == static_cast<bool>(flips[i])) {
        ++out.back().count;
      } else {
        out.push_back(
            Batch{mesh, index, 1, static_cast<bool>(flips[i]), m.kind == MeshKind::Plane});
      }
    }
  };
  std::vector<Batch> opaqueBatches, blendedBatches;
  pack(opaque, opaqueBatches);
  pack(blended, blendedBatches);
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)),
               nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float)),
                  instanceData_.data());

  meshProgram_.use();
  glUniformMatrix4fv(uViewProjection_, 1, GL_FALSE, &viewProjection[0][0]);
  const Vec3 toLight = -glm::normalize(scene.lightDirection);
  glUniform3fv(uToLight_, 1, &toLight[0]);
  glUniform3fv(uLightColor_, 1, &scene.lightColor[0]);
  glUniform3fv(uSkyAmbient_, 1, &scene.skyAmbient[0]);
  glUniform3fv(uGroundAmbient_, 1, &scene.groundAmbient[0]);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  // Opaque geometry marks the stencil's top bit: blob shadows land only where something was drawn,
  // never on the sky of a level without ground.
  glEnable(GL_STENCIL_TEST);
  glStencilMask(kDrawnBit);
  glStencilFunc(GL_ALWAYS, kDrawnBit, kDrawnBit);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  drawBatches(opaqueBatches);
  glDisable(GL_STENCIL_TEST);

  drawShadows(scene, viewProjection);

  if (!blendedBatches.empty()) {
    meshProgram_.use();
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    drawBatches(blendedBatches);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glBindVertexArray(0);
  glFrontFace(GL_CCW);
  glDisable(GL_CULL_FACE);
  stats_.instances = static_cast<int>(opaque.size() + blended.size());
}

void SceneRenderer::drawBatches(const std::vector<Batch>& batches) {
  const GLsizei stride = kInstanceFloats * sizeof(float);
  for (const Batch& b : batches) {
    glBindVertexArray(b.mesh->vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const std::size_t base = static_cast<std::size_t>(b.first) * stride;
    for (GLuint a = 0; a < 5; ++a) {  // four matrix columns, then the colour
      glEnableVertexAttribArray(2 + a);
      glVertexAttribPointer(2 + a, 4, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(base + a * 4 * sizeof(float)));
      glVertexAttribDivisor(2 + a, 1);
    }
    if (b.doubleSided) {
      glDisable(GL_CULL_FACE);
    } else {
      glEnable(GL_CULL_FACE);
      glCullFace(GL_BACK);
    }
    // The world is left-handed, so outward faces wind clockwise on screen; a mirrored transform
    // turns that round.
    glFrontFace(b.mirrored ? GL_CCW : GL_CW);
    glDrawArraysInstanced(GL_TRIANGLES, 0, b.mesh->vertexCount, b.count);
    ++stats_.drawCalls;
  }
}

void SceneRenderer::drawShadows(const RenderScene& scene, const Mat4& viewProjection) {
  if (scene.shadows.empty()) return;
  // Strongest first: the stencil lets one blob darken each pixel (the count below the drawn bit
  // goes from 0 to 1), so overlaps never stack.
  shadowOrder_.resize(scene.shadows.size());
  for (std::size_t i = 0; i < shadowOrder_.size(); ++i) shadowOrder_[i] = static_cast<int>(i);
  std::stable_sort(shadowOrder_.begin(), shadowOrder_.end(), [&](int a, int b) {
    return scene.shadows[a].strength > scene.shadows[b].strength;
  });
  shadowData_.clear();
  for (int i : shadowOrder_) {
    const ShadowBlob& b = scene.shadows[i];
    shadowData_.insert(shadowData_.end(), {b.center.x, b.center.y + kShadowLift, b.center.z,
                                           b.radius.x, b.radius.y, b.strength});
  }
  glBindBuffer(GL_ARRAY_BUFFER, shadowInstances_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shadowData_.size() * sizeof(float)),
               shadowData_.data(), GL_STREAM_DRAW);
  shadowProgram_.use();
  glUniformMatrix4fv(uShadowViewProjection_, 1, GL_FALSE, &viewProjection[0][0]);
  glBindVertexArray(shadowArray_);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glDepthMask(GL_FALSE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -1.0f);
  glEnable(GL_STENCIL_TEST);
  glStencilMask(0xff & ~kDrawnBit);
  glStencilFunc(GL_EQUAL, kDrawnBit, 0xff);
  glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(scene.shadows.size()));
  ++stats_.drawCalls;
  stats_.shadows = static_cast<int>(scene.shadows.size());
  glDisable(GL_STENCIL_TEST);
  glStencilMask(0xff);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

}  // namespace otlak::render
