#pragma once
// A linked GLSL ES 3.00 program. Created with a current context; deleted with it current.

#include <string>

#include "render/Gl.h"

namespace otlak::render {

class ShaderProgram {
 public:
  ShaderProgram() = default;
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  // Compiles and links; false with the compiler's log in `error`, prefixed by `name`.
  bool build(const char* name, const char* vertexSource, const char* fragmentSource,
             std::string& error);
  void use() const { glUseProgram(program_); }
  // -1 if absent
  GLint uniform(const char* name) const { return glGetUniformLocation(program_, name); }
  GLuint id() const { return program_; }

 private:
  GLuint program_ = 0;
};

}  // namespace otlak::render
