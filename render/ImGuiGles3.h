#pragma once
// Draws Dear ImGui draw data with OpenGL ES 3.0 / GLSL ES 3.00 (the packaged OpenGL3 backend is
// built for desktop GL and its own loader, which an EGL surfaceless or WebGL2 context lacks).
// Uploads the font atlas of the current ImGui context. Needs the GL context current for its life.

#include <memory>
#include <string>
#include <vector>

#include "render/ChangedPixels.h"
#include "render/Gl.h"
#include "render/ShaderProgram.h"

struct ImDrawData;

namespace otlak::render {

class ImGuiGles3 {
 public:
  // Compiles the shader and uploads the current context's font atlas (built here if needed).
  static std::unique_ptr<ImGuiGles3> create(std::string& error);
  ~ImGuiGles3();
  ImGuiGles3(const ImGuiGles3&) = delete;
  ImGuiGles3& operator=(const ImGuiGles3&) = delete;

  // Sends the draw data's vertices and indices, all lists in one buffer each.
  GlCounts upload(const ImDrawData& data);
  // Indices [first, end) of a draw list; `solid`: they only fill with the atlas's white pixel
  // (shapes, not text or lines), so they are drawn without sampling it, to the same pixels.
  struct IndexRange {
    unsigned first, end;
    bool solid;
  };
  // Draws the uploaded data into the bound framebuffer of width x height pixels, with `only` just
  // those pixels and with `ranges` (in order, of a single draw list) just those indices; returns
  // what it asked of GL.
  GlCounts render(const ImDrawData& data, int width, int height, const PixelRect* only = nullptr,
                  const std::vector<IndexRange>* ranges = nullptr);

 private:
  ImGuiGles3() = default;
  ShaderProgram program_, solidProgram_;
  GLint uProjection_ = -1, uTexture_ = -1, uSolidProjection_ = -1;
  GLuint vertexArray_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0, fontTexture_ = 0;
};

}  // namespace otlak::render
