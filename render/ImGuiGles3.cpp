/*
 * Draws ImGui's draw data with OpenGL ES 3.0. create() builds two programs, one that samples the
 * font atlas and one for plain fills, and moves the atlas of the current ImGui context into a
 * texture. upload() copies the vertices and indices into the buffers; render() then issues the
 * draws from them, so it needs an upload of the same draw data first and can be repeated for
 * several parts of the target. Both return counts of what they asked of GL.
 */
#include "render/ImGuiGles3.h"

#include <imgui.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace otlak::render {

namespace {

// ES 3.0 has no base-vertex draw: a command's vertex offset moves the attribute pointers instead.
void pointAttributes(std::size_t firstVertex) {
  // The offsets are bytes into whichever buffer is bound to GL_ARRAY_BUFFER now, and the vertex
  // array bound now remembers them, so both must be bound before the call.
  const GLsizei stride = sizeof(ImDrawVert);
  const std::size_t base = firstVertex * sizeof(ImDrawVert);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(base + offsetof(ImDrawVert, pos)));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(base + offsetof(ImDrawVert, uv)));
  // Colours are stored as four bytes; GL_TRUE maps 0 to 255 onto 0 to 1 for the shader.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void*>(base + offsetof(ImDrawVert, col)));
}

const char* kVertex = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// The texture value scales only the alpha, so a glyph keeps its vertex colour and fades out at its
// edges.
const char* kFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uTexture;
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor * vec4(1.0, 1.0, 1.0, texture(uTexture, vUv).r); }
)";

// Where the atlas would give 1 (its white pixel): the same colour without the texture fetch, which
// is most of a big panel's cost on a software rasteriser.
const char* kSolidFragment = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

}  // namespace

std::unique_ptr<ImGuiGles3> ImGuiGles3::create(std::string& error) {
  std::unique_ptr<ImGuiGles3> r(new ImGuiGles3());
  if (!r->program_.build("hud", kVertex, kFragment, error)) return nullptr;
  r->uProjection_ = r->program_.uniform("uProjection");
  r->uTexture_ = r->program_.uniform("uTexture");
  // Both programs share the vertex shader, but uniforms belong to a program, so each has its own
  // projection location.
  if (!r->solidProgram_.build("hud fill", kVertex, kSolidFragment, error)) return nullptr;
  r->uSolidProjection_ = r->solidProgram_.uniform("uProjection");

  glGenVertexArrays(1, &r->vertexArray_);
  glGenBuffers(1, &r->vertexBuffer_);
  glGenBuffers(1, &r->indexBuffer_);
  glBindVertexArray(r->vertexArray_);
  glBindBuffer(GL_ARRAY_BUFFER, r->vertexBuffer_);
  // The index buffer binding is stored in the vertex array, so it has to be made while that is
  // bound.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r->indexBuffer_);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glEnableVertexAttribArray(2);
  glBindVertexArray(0);

  ImGuiIO& io = ImGui::GetIO();
  io.BackendRendererName = "otlak_gles3";
  // Tells ImGui that it may go past the 65536 vertices a 16-bit index reaches by giving later
  // commands a vertex offset, which render() applies.
  io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;

  // The atlas holds coverage only (white glyphs): one channel, read as the alpha by the shader
  // (WebGL2 has no texture swizzle), a quarter of the memory of RGBA.
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
  glGenTextures(1, &r->fontTexture_);
  glBindTexture(GL_TEXTURE_2D, r->fontTexture_);
  // The texture has one level only; GL's default filter for shrinking wants mipmaps and would
  // leave it incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Rows are w bytes with no padding; the default alignment of 4 would misread them whenever w is
  // not a multiple of 4.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, w, h, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  // ImGui hands this value back with each command, and render() turns it into a texture name
  // again.
  io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(r->fontTexture_)));
  // The atlas stays in GPU memory only.
  io.Fonts->ClearTexData();
  if (std::string e = takeGlErrors(); !e.empty()) {
    error = "uploading the HUD font (" + std::to_string(w) + " x " + std::to_string(h) + "): " + e;
    return nullptr;
  }
  return r;
}

ImGuiGles3::~ImGuiGles3() {
  // Also runs when create() gives up halfway: names never generated are 0, which GL ignores.
  glDeleteTextures(1, &fontTexture_);
  glDeleteBuffers(1, &vertexBuffer_);
  glDeleteBuffers(1, &indexBuffer_);
  glDeleteVertexArrays(1, &vertexArray_);
}

GlCounts ImGuiGles3::upload(const ImDrawData& data) {
  GlCounts counts;
  // The index buffer is the vertex array's: bound with it.
  glBindVertexArray(vertexArray_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
  counts.stateChanges += 3;
  const auto vertexBytes =
      static_cast<GLsizeiptr>(data.TotalVtxCount) * static_cast<GLsizeiptr>(sizeof(ImDrawVert));
  const auto indexBytes =
      static_cast<GLsizeiptr>(data.TotalIdxCount) * static_cast<GLsizeiptr>(sizeof(ImDrawIdx));
  // A single list goes up in one call per buffer. Several lists are put end to end in storage that
  // is allocated first, in the same order in which render() steps through them.
  if (data.CmdListsCount == 1) {
    const ImDrawList* list = data.CmdLists[0];
    glBufferData(GL_ARRAY_BUFFER, vertexBytes, list->VtxBuffer.Data, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, list->IdxBuffer.Data, GL_STREAM_DRAW);
  } else {
    glBufferData(GL_ARRAY_BUFFER, vertexBytes, nullptr, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, nullptr, GL_STREAM_DRAW);
    // Running byte offsets of the next list in each buffer.
    GLintptr v = 0, i = 0;
    for (int n = 0; n < data.CmdListsCount; ++n) {
      const ImDrawList* list = data.CmdLists[n];
      const auto vb = static_cast<GLsizeiptr>(list->VtxBuffer.Size) *
                      static_cast<GLsizeiptr>(sizeof(ImDrawVert));
      const auto ib = static_cast<GLsizeiptr>(list->IdxBuffer.Size) *
                      static_cast<GLsizeiptr>(sizeof(ImDrawIdx));
      glBufferSubData(GL_ARRAY_BUFFER, v, vb, list->VtxBuffer.Data);
      glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, i, ib, list->IdxBuffer.Data);
      v += vb;
      i += ib;
    }
  }
  counts.uploadedBytes += vertexBytes + indexBytes;
  return counts;
}

GlCounts ImGuiGles3::render(const ImDrawData& data, int width, int height, const PixelRect* only,
                            const std::vector<IndexRange>* ranges) {
  // The ranges count indices from the start of a single list, so with several lists they mean
  // nothing and everything is drawn.
  if (ranges && data.CmdListsCount != 1) ranges = nullptr;
  GlCounts counts;
  if (width <= 0 || height <= 0 || data.CmdListsCount == 0) return counts;
  // The viewport spans the whole target even when only a part is redrawn, so shapes keep their
  // place and the scissor does the cutting.
  glViewport(0, 0, width, height);
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Alpha has its own factors: drawing 0.5 over an opaque target gives 0.5 + 1 * 0.5, so it stays
  // opaque.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glEnable(GL_SCISSOR_TEST);

  // Draw-data coordinates are display pixels scaled to the target by FramebufferScale.
  const ImVec2 off = data.DisplayPos;
  const ImVec2 scale = data.FramebufferScale;
  const float l = off.x, r = off.x + data.DisplaySize.x, t = off.y, b = off.y + data.DisplaySize.y;
  // Column by column, as GL reads it. The display's left and right edges go to -1 and 1, its top
  // to 1 and its bottom to -1: for a height of 600, y = 600 gives -2 + 1.
  const float projection[16] = {
      2.0f / (r - l),    0, 0, 0, 0, 2.0f / (t - b), 0, 0, 0, 0, -1, 0, (r + l) / (l - r),
      (t + b) / (b - t), 0, 1};
  if (ranges) {
    solidProgram_.use();
    glUniformMatrix4fv(uSolidProjection_, 1, GL_FALSE, projection);
    counts.stateChanges += 2;
  }
  program_.use();
  glUniformMatrix4fv(uProjection_, 1, GL_FALSE, projection);
  glUniform1i(uTexture_, 0);
  // Which program is in use; it starts false because program_.use() came last.
  bool solid = false;
  glActiveTexture(GL_TEXTURE0);
  glBindVertexArray(vertexArray_);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
  // The eight viewport, blend, test and scissor calls above plus the six that set program,
  // uniforms, texture unit and bindings. Adjust it when one is added or removed.
  counts.stateChanges += 14;

  // The same clip rectangle and texture for most commands: set only what changes.
  GLint scissor[4] = {-1, -1, -1, -1};
  auto texture = static_cast<GLuint>(-1);
  std::size_t listVertices = 0, listIndices = 0;  // where the list starts in the buffers
  for (int n = 0; n < data.CmdListsCount; ++n) {
    const ImDrawList* list = data.CmdLists[n];
    // Matches no real offset, so the first command drawn from each list sets the pointers.
    std::size_t pointedAt = static_cast<std::size_t>(-1);
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback) continue;  // none are used
      const float x0 = (cmd.ClipRect.x - off.x) * scale.x, y0 = (cmd.ClipRect.y - off.y) * scale.y;
      const float x1 = (cmd.ClipRect.z - off.x) * scale.x, y1 = (cmd.ClipRect.w - off.y) * scale.y;
      if (x1 <= x0 || y1 <= y0) continue;
      // Bottom-left origin, cut to the part redrawn.
      PixelRect c{static_cast<GLint>(x0), static_cast<GLint>(static_cast<float>(height) - y1), 0,
                  0};
      // The far edges come from the cut-off start plus the size. For a height of 600, a clip from
      // 10 to 50 below the top starts at 550 and ends at 590.
      c.x1 = c.x0 + static_cast<GLsizei>(x1 - x0);
      c.y1 = c.y0 + static_cast<GLsizei>(y1 - y0);
      if (only)
        c = PixelRect{std::max(c.x0, only->x0), std::max(c.y0, only->y0), std::min(c.x1, only->x1),
                      std::min(c.y1, only->y1)};
      if (c.empty()) continue;
      // Indices count from the command's own first vertex, which lies after all the vertices of
      // earlier lists: with 100 of those and an offset of 0, the pointers move to vertex 100.
      if (listVertices + cmd.VtxOffset != pointedAt) {
        pointedAt = listVertices + cmd.VtxOffset;
        pointAttributes(pointedAt);
        counts.stateChanges += 3;
      }
      const GLint clip[4] = {c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0};
      if (!std::equal(clip, clip + 4, scissor)) {
        std::copy(clip, clip + 4, scissor);
        glScissor(clip[0], clip[1], clip[2], clip[3]);
        ++counts.stateChanges;
      }
      const auto tex = static_cast<GLuint>(reinterpret_cast<std::intptr_t>(cmd.GetTexID()));
      if (tex != texture) {
        texture = tex;
        glBindTexture(GL_TEXTURE_2D, tex);
        ++counts.stateChanges;
      }
      const auto type = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
      auto drawIndices = [&](std::size_t from, std::size_t to) {
        // The last argument is a byte offset into the index buffer: with 2-byte indices, index 30
        // is at byte 60.
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(to - from), type,
                       reinterpret_cast<const void*>((listIndices + from) * sizeof(ImDrawIdx)));
        ++counts.drawCalls;
      };
      const std::size_t first = cmd.IdxOffset, end = first + cmd.ElemCount;
      if (!ranges) {
        drawIndices(first, end);
        continue;
      }
      for (const IndexRange& r : *ranges) {
        // Draws only where the command and the range overlap: a command over 0 to 100 and a range
        // of 60 to 140 give 60 to 100, and the next command picks up the rest. Going through the
        // ranges in order keeps later items on top.
        const std::size_t a = std::max<std::size_t>(first, r.first);
        const std::size_t b = std::min<std::size_t>(end, r.end);
        if (a >= b) continue;
        if (r.solid != solid) {
          solid = r.solid;
          (solid ? solidProgram_ : program_).use();
          ++counts.stateChanges;
        }
        drawIndices(a, b);
      }
    }
    listVertices += static_cast<std::size_t>(list->VtxBuffer.Size);
    listIndices += static_cast<std::size_t>(list->IdxBuffer.Size);
  }
  // Scissor and blending are switched off again so that they do not affect what is drawn next;
  // depth test and culling stay off.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_BLEND);
  glBindVertexArray(0);
  counts.stateChanges += 3;
  return counts;
}

}  // namespace otlak::render
