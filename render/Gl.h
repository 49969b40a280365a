#pragma once
// The one include for OpenGL ES 3.0 in the renderer. Only ES 3.0 entry points are used, so the
// same code and shaders run on WebGL2.

#include <GLES3/gl3.h>

#include <string>

namespace otlak::render {

// What a frame asked of GL, so that a regression shows as a number.
struct GlCounts {
  int drawCalls = 0;
  // Capability switches, blend/depth/stencil/cull/viewport/scissor settings, program, vertex
  // array, buffer and texture bindings, attribute pointers and uniforms.
  int stateChanges = 0;
  long long uploadedBytes = 0;  // buffer data sent
};

// The pending GL errors as text ("GL_OUT_OF_MEMORY"), empty when there are none; clears them.
std::string takeGlErrors();

}  // namespace otlak::render
