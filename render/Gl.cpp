/*
 * Turns GL's pending error flags into one comma-separated text, clearing them on the way.
 */
#include "render/Gl.h"

namespace otlak::render {

std::string takeGlErrors() {
  std::string out;
  // glGetError hands out one flag per call, so it is asked until none is left; the cap keeps a GL
  // that never stops reporting from hanging the loop.
  for (int i = 0; i < 16; ++i) {
    const GLenum e = glGetError();
    if (e == GL_NO_ERROR) break;
    const char* name = "GL error";
    switch (e) {
      case GL_INVALID_ENUM:
        name = "GL_INVALID_ENUM";
        break;
      case GL_INVALID_VALUE:
        name = "GL_INVALID_VALUE";
        break;
      case GL_INVALID_OPERATION:
        name = "GL_INVALID_OPERATION";
        break;
      case GL_INVALID_FRAMEBUFFER_OPERATION:
        name = "GL_INVALID_FRAMEBUFFER_OPERATION";
        break;
      case GL_OUT_OF_MEMORY:
        name = "GL_OUT_OF_MEMORY";
        break;
      default:
        break;
    }
    if (!out.empty()) out += ", ";
    out += name;
  }
  return out;
}

}  // namespace otlak::render
