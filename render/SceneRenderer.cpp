#include "render/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include "render/Frustum.h"

namespace otlak::render {

namespace {

// Flat shading: a face has one normal (carried by its last corner), so its light is the same over
// the whole face and is worked out once per corner here, for both sides, not once per pixel.
const char* kMeshVertex = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec4 iColor;
uniform mat4 uViewProjection;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
flat out vec4 vFront;  // the lit colour of the face's outer side
flat out vec4 vBack;   // and of its inner side, seen on double-sided meshes
vec3 lit(vec3 n) {
  float diffuse = max(dot(n, uToLight), 0.0);
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
  return iColor.rgb * (ambient + uLightColor * diffuse);
}
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  // Normal matrix of rotation * scale without an inverse: divide by the squared axis scales.
  vec3 s2 = vec3(dot(iModel0.xyz, iModel0.xyz), dot(iModel1.xyz, iModel1.xyz), dot(iModel2.xyz, iModel2.xyz));
  vec3 n = normalize(mat3(model) * (aNormal / max(s2, vec3(1e-8))));
  vFront = vec4(lit(n), iColor.a);
  vBack = vec4(lit(-n), iColor.a);
  gl_Position = uViewProjection * (model * vec4(aPosition, 1.0));
}
)";

const char* kMeshFragment = R"(#version 300 es
precision mediump float;
flat in vec4 vFront;
flat in vec4 vBack;
out vec4 oColor;
void main() { oColor = gl_FrontFacing ? vFront : vBack; }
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

constexpr int kInstanceFloats = 20;  // model (16), colour (4)
constexpr GLuint kDrawnBit = 0x80;   // stencil: opaque geometry covers this pixel

// Opaque batches: first the flat pieces of covered boxes, then one per mesh kind and handedness.
constexpr std::size_t kFlatBatch = 0;
std::size_t batchKey(MeshKind kind, bool mirrored) {
  return 1 + static_cast<std::size_t>(kind) * 2 + (mirrored ? 1 : 0);
}
MeshKind batchKind(std::size_t k) {
  return k == kFlatBatch ? MeshKind::Plane : static_cast<MeshKind>((k - 1) / 2);
}

bool mirrored(const Mat4& m) { return glm::determinant(Mat4(m)) < 0.0f; }

void appendInstance(std::vector<float>& out, const MeshInstance& m, const Mat4& model) {
  const float* f = &model[0][0];
  out.insert(out.end(), f, f + 16);
  out.insert(out.end(), {m.color.x, m.color.y, m.color.z, m.color.w});
}

// Instance attributes 2..6 (four matrix columns, then the colour) from `base` bytes into the bound
// array buffer, advancing once per instance.
void pointInstanceAttributes(std::size_t base) {
  const GLsizei stride = kInstanceFloats * sizeof(float);
  for (GLuint a = 0; a < 5; ++a) {
    glEnableVertexAttribArray(2 + a);
    glVertexAttribPointer(2 + a, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(base + a * 4 * sizeof(float)));
    glVertexAttribDivisor(2 + a, 1);
  }
}

// The same projection with the clip volume shrunk to the pixels of `r`.
Mat4 narrowedTo(const Mat4& viewProjection, const PixelRect& r, int width, int height) {
  auto ndc = [](int p, int size) {
    return 2.0f * static_cast<float>(p) / static_cast<float>(size) - 1.0f;
  };
  const float ax = ndc(r.x0, width), bx = ndc(r.x1, width);
  const float ay = ndc(r.y0, height), by = ndc(r.y1, height);
  Mat4 s(1.0f);
  s[0][0] = 2.0f / (bx - ax);
  s[3][0] = -(ax + bx) / (bx - ax);
  s[1][1] = 2.0f / (by - ay);
  s[3][1] = -(ay + by) / (by - ay);
  return s * viewProjection;
}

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
  for (OpaqueBatch& b : opaque_) {
    glDeleteVertexArrays(1, &b.vertexArray);
    glDeleteBuffers(1, &b.instanceBuffer);
  }
  glDeleteBuffers(1, &instanceBuffer_);
  glDeleteBuffers(1, &shadowQuad_);
  glDeleteBuffers(1, &shadowInstances_);
  glDeleteVertexArrays(1, &shadowArray_);
}

void SceneRenderer::draw(const RenderScene& scene, int width, int height, const PixelRect* only) {
  stats_ = {};
  GlCounts& gl = stats_.gl;
  glViewport(0, 0, width, height);
  if (only) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(only->x0, only->y0, only->x1 - only->x0, only->y1 - only->y0);
    ++gl.stateChanges;
  } else {
    glDisable(GL_SCISSOR_TEST);
  }
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xff);
  glClearColor(scene.clearColor.x, scene.clearColor.y, scene.clearColor.z, scene.clearColor.w);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  gl.stateChanges += 7;
  if (width <= 0 || height <= 0) return;

  const Mat4 viewProjection = scene.camera.projection * scene.camera.view;
  // What lies wholly outside the view (or the part of it redrawn) is left out before any vertex
  // of it is sent, and covered boxes are cut to what shows. Opaque instances go to their batch
  // (mesh kind, mirrored or not) and are drawn in the reverse of scene order with GL_LESS: where
  // two meet at one depth the one listed later still wins, as in scene order with GL_LEQUAL, and
  // ground layers (each listed after the one it lies on) come top first, so the depth test turns
  // away what they hide. See-through ones are drawn back to front so blending composes.
  stats_.culled = culled_;
  const Frustum part(only ? narrowedTo(viewProjection, *only, width, height) : Mat4(1.0f));
  for (OpaqueBatch& b : opaque_) b.data.clear();
  blended_.clear();
  for (auto it = drawn_.rbegin(); it != drawn_.rend(); ++it) {
    const int i = it->mesh;
    const MeshInstance& m = scene.meshes[i];
    if (only && !part.mayContainUnitBox(it->model)) {
      ++stats_.culled;
      continue;
    }
    ++stats_.instances;
    if (m.color.w < kOpaqueAlpha) {
      // GL eye space looks down -z: the farthest has the most negative z and goes first.
      blended_.push_back({(scene.camera.view * m.model[3]).z, i});
      continue;
    }
    appendInstance(opaque_[it->flat ? kFlatBatch : batchKey(m.kind, mirrored(it->model))].data, m,
                   it->model);
  }
  std::reverse(blended_.begin(), blended_.end());
  std::stable_sort(blended_.begin(), blended_.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });

  // Send only the batches that changed since they were last sent.
  for (std::size_t k = 0; k < opaque_.size(); ++k) {
    OpaqueBatch& b = opaque_[k];
    if (b.data.empty() || b.data == b.sent) continue;
    if (!b.vertexArray) makeBatch(b, batchKind(k));
    glBindBuffer(GL_ARRAY_BUFFER, b.instanceBuffer);
    const auto bytes = static_cast<GLsizeiptr>(b.data.size() * sizeof(float));
    glBufferData(GL_ARRAY_BUFFER, bytes, b.data.data(), GL_STREAM_DRAW);
    ++gl.stateChanges;
    gl.uploadedBytes += bytes;
    b.sent = b.data;
  }
  std::vector<Batch> blendedBatches;
  instanceData_.clear();
  for (const auto& [depth, i] : blended_) {
    const MeshInstance& m = scene.meshes[i];
    const int index = static_cast<int>(instanceData_.size() / kInstanceFloats);
    appendInstance(instanceData_, m, m.model);
    const MeshLibrary::GpuMesh* mesh = &meshes_.get(m.kind);
    const bool flip = mirrored(m.model);
    if (!blendedBatches.empty() && blendedBatches.back().mesh == mesh &&
        blendedBatches.back().mirrored == flip)
      ++blendedBatches.back().count;
    else
      blendedBatches.push_back(Batch{mesh, index, 1, flip, m.kind == MeshKind::Plane});
  }
  if (!instanceData_.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const auto bytes = static_cast<GLsizeiptr>(instanceData_.size() * sizeof(float));
    glBufferData(GL_ARRAY_BUFFER, bytes, instanceData_.data(), GL_STREAM_DRAW);
    ++gl.stateChanges;
    gl.uploadedBytes += bytes;
  }

  meshProgram_.use();
  glUniformMatrix4fv(uViewProjection_, 1, GL_FALSE, &viewProjection[0][0]);
  const Vec3 toLight = -glm::normalize(scene.lightDirection);
  glUniform3fv(uToLight_, 1, &toLight[0]);
  glUniform3fv(uLightColor_, 1, &scene.lightColor[0]);
  glUniform3fv(uSkyAmbient_, 1, &scene.skyAmbient[0]);
  glUniform3fv(uGroundAmbient_, 1, &scene.groundAmbient[0]);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  glCullFace(GL_BACK);
  // Opaque geometry marks the stencil's top bit: blob shadows land only where something was drawn,
  // never on the sky of a level without ground.
  glEnable(GL_STENCIL_TEST);
  glStencilMask(kDrawnBit);
  glStencilFunc(GL_ALWAYS, kDrawnBit, kDrawnBit);
  glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  gl.stateChanges += 14;
  faces_ = {};
  // The flat pieces last: a covered box lost every depth tie with what stands on it.
  for (std::size_t k = opaque_.size(); k-- > 0;) {
    const OpaqueBatch& b = opaque_[k];
    if (b.data.empty()) continue;
    const MeshKind kind = batchKind(k);
    glBindVertexArray(b.vertexArray);
    ++gl.stateChanges;
    // A flat piece is seen from above only (its box showed its top face alone).
    setFaces(kind == MeshKind::Plane && k != kFlatBatch, k != kFlatBatch && (k - 1) % 2 == 1);
    glDrawElementsInstanced(GL_TRIANGLES, meshes_.get(kind).indexCount, GL_UNSIGNED_SHORT, nullptr,
                            static_cast<GLsizei>(b.data.size() / kInstanceFloats));
    ++gl.drawCalls;
  }
  glDisable(GL_STENCIL_TEST);
  glDepthFunc(GL_LEQUAL);
  gl.stateChanges += 2;

  drawShadows(scene, viewProjection, only ? &part : nullptr);

  if (!blendedBatches.empty()) {
    meshProgram_.use();
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    gl.stateChanges += 4;
    faces_ = {};
    drawBatches(blendedBatches);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    gl.stateChanges += 2;
  }
  glBindVertexArray(0);
  glFrontFace(GL_CCW);
  glDisable(GL_CULL_FACE);
  gl.stateChanges += 3;
}

void SceneRenderer::makeBatch(OpaqueBatch& b, MeshKind kind) {
  const MeshLibrary::GpuMesh& mesh = meshes_.get(kind);
  glGenVertexArrays(1, &b.vertexArray);
  glGenBuffers(1, &b.instanceBuffer);
  glBindVertexArray(b.vertexArray);
  MeshLibrary::bindMesh(mesh);
  glBindBuffer(GL_ARRAY_BUFFER, b.instanceBuffer);
  pointInstanceAttributes(0);
  glBindVertexArray(0);
}

void SceneRenderer::setFaces(bool doubleSided, bool mirrored) {
  // The world is left-handed, so outward faces wind clockwise on screen; a mirrored transform
  // turns that round.
  const int cull = doubleSided ? 0 : 1, front = mirrored ? 1 : 0;
  if (cull != faces_.cull) {
    faces_.cull = cull;
    if (cull)
      glEnable(GL_CULL_FACE);
    else
      glDisable(GL_CULL_FACE);
    ++stats_.gl.stateChanges;
  }
  if (front != faces_.front) {
    faces_.front = front;
    glFrontFace(mirrored ? GL_CCW : GL_CW);
    ++stats_.gl.stateChanges;
  }
}

void SceneRenderer::drawBatches(const std::vector<Batch>& batches) {
  for (const Batch& b : batches) {
    glBindVertexArray(b.mesh->vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    pointInstanceAttributes(static_cast<std::size_t>(b.first) * kInstanceFloats * sizeof(float));
    stats_.gl.stateChanges += 2 + 15;
    setFaces(b.doubleSided, b.mirrored);
    glDrawElementsInstanced(GL_TRIANGLES, b.mesh->indexCount, GL_UNSIGNED_SHORT, nullptr, b.count);
    ++stats_.gl.drawCalls;
  }
}

void SceneRenderer::cull(const RenderScene& scene, int width, int height, const PixelRect& hidden) {
  const Mat4 viewProjection = scene.camera.projection * scene.camera.view;
  const Frustum frustum(viewProjection);
  visible_.clear();
  drawn_.clear();
  visibleShadows_.clear();
  culled_ = 0;
  // What lies wholly under `hidden` never shows (a panel over the whole window hides it all).
  const PixelRect under = leaveOutUnseen_ ? hidden : PixelRect{};
  if (!under.empty() && inside(PixelRect{0, 0, width, height}, under)) {
    culled_ =
        static_cast<int>(std::count_if(scene.meshes.begin(), scene.meshes.end(),
                                       [](const MeshInstance& m) { return m.color.w > 0.0f; }));
    return;
  }
  // Bounds are worked out only where there is a cover.
  // A mesh's model or a blob shadow: screenBounds has both.
  auto hiddenUnder = [&](const auto& what) {
    return !under.empty() && inside(screenBounds(viewProjection, what, width, height), under);
  };
  for (int i = 0; i < static_cast<int>(scene.meshes.size()); ++i) {
    const MeshInstance& m = scene.meshes[i];
    if (m.color.w <= 0.0f) continue;
    if (frustum.mayContainUnitBox(m.model))
      visible_.push_back(i);
    else
      ++culled_;
  }
  culled_ += covered_.cut(scene, visible_, drawn_);
  // Some pieces of a covered box may lie outside the view. Hidden ones, and with one sample a
  // pixel those that cover no pixel centre (they draw nothing), are left out after the cut, which
  // they take part in as before.
  GLint samples = 1;
  if (leaveOutUnseen_) {
    // Asked once per framebuffer: GL_SAMPLES waits for the GPU to catch up (in a browser, a round
    // trip to its GPU process that took two thirds of a frame's main-thread time), and a
    // framebuffer's sample count never changes (ours are all single-sampled).
    GLint framebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    if (framebuffer != samplesOf_.first) {
      glGetIntegerv(GL_SAMPLES, &samplesOf_.second);
      samplesOf_.first = framebuffer;
    }
    samples = samplesOf_.second;
  }
  int unseen = 0;
  std::erase_if(drawn_, [&](const DrawnMesh& d) {
    const bool piece = d.model != scene.meshes[d.mesh].model;
    if (piece && !frustum.mayContainUnitBox(d.model)) return true;
    const bool gone =
        hiddenUnder(d.model) ||
        (samples == 0 && missesEveryPixelCentre(viewProjection, d.model, width, height));
    if (gone && !piece) ++unseen;
    return gone;
  });
  culled_ += unseen;
  // Strongest first: the stencil lets one blob darken each pixel (the count below the drawn bit
  // goes from 0 to 1), so overlaps never stack.
  shadowOrder_.resize(scene.shadows.size());
  for (std::size_t i = 0; i < shadowOrder_.size(); ++i) shadowOrder_[i] = static_cast<int>(i);
  std::stable_sort(shadowOrder_.begin(), shadowOrder_.end(), [&](int a, int b) {
    return scene.shadows[a].strength > scene.shadows[b].strength;
  });
  for (int i : shadowOrder_) {
    const ShadowBlob& b = scene.shadows[i];
    const Vec3 center(b.center.x, b.center.y + ShadowBlob::kLift, b.center.z);
    if (frustum.mayContainGroundEllipse(center, b.radius) && !hiddenUnder(b))
      visibleShadows_.push_back(i);
  }
}

void SceneRenderer::drawShadows(const RenderScene& scene, const Mat4& viewProjection,
                                const Frustum* part) {
  shadowData_.clear();
  for (int i : visibleShadows_) {
    const ShadowBlob& b = scene.shadows[i];
    const Vec3 center(b.center.x, b.center.y + ShadowBlob::kLift, b.center.z);
    if (part && !part->mayContainGroundEllipse(center, b.radius)) continue;
    shadowData_.insert(shadowData_.end(),
                       {center.x, center.y, center.z, b.radius.x, b.radius.y, b.strength});
  }
  if (shadowData_.empty()) return;
  GlCounts& gl = stats_.gl;
  if (shadowData_ != shadowSent_) {
    glBindBuffer(GL_ARRAY_BUFFER, shadowInstances_);
    const auto bytes = static_cast<GLsizeiptr>(shadowData_.size() * sizeof(float));
    glBufferData(GL_ARRAY_BUFFER, bytes, shadowData_.data(), GL_STREAM_DRAW);
    ++gl.stateChanges;
    gl.uploadedBytes += bytes;
    shadowSent_ = shadowData_;
  }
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
  stats_.shadows = static_cast<int>(shadowData_.size() / 6);
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, stats_.shadows);
  ++gl.drawCalls;
  glDisable(GL_STENCIL_TEST);
  glStencilMask(0xff);
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  gl.stateChanges += 14 + 5;
}

}  // namespace otlak::render
