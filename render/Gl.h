#pragma once
// The one include for OpenGL ES 3.0 in the renderer. Only ES 3.0 entry points are used, so the
// same code and shaders run on WebGL2.

#include <GLES3/gl3.h>

#include <string>

namespace otlak::render {

// The pending GL errors as text ("GL_OUT_OF_MEMORY"), empty when there are none; clears them.
std::string takeGlErrors();

}  // namespace otlak::render
