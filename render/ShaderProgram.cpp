#include "render/ShaderProgram.h"

#include <vector>

namespace otlak::render {

namespace {

GLuint compile(GLenum kind, const char* source) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  return s;
}

// The shader's compiler log, or "" if it compiled.
std::string compileLog(GLuint shader) {
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return {};
  GLint len = 0;
  glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
  std::vector<char> text(static_cast<std::size_t>(len > 1 ? len : 1));
  glGetShaderInfoLog(shader, len, nullptr, text.data());
  return text.data()[0] ? text.data() : "did not compile";
}

}  // namespace

ShaderProgram::~ShaderProgram() {
  if (program_) glDeleteProgram(program_);
}

bool ShaderProgram::build(const char* name, const char* vertexSource, const char* fragmentSource,
                          std::string& error) {
  // Both shaders compiled and the program linked before any status is asked: in a browser each
  // question waits for the GPU process to finish all the work before it, so one question (the
  // link's) costs one wait where asking after each step cost three. The compilers' logs are read
  // only when the link failed, to say which shader was at fault.
  GLuint vs = compile(GL_VERTEX_SHADER, vertexSource);
  GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    if (std::string log = compileLog(vs); !log.empty()) {
      error = std::string(name) + " vertex shader: " + log;
    } else if (log = compileLog(fs); !log.empty()) {
      error = std::string(name) + " fragment shader: " + log;
    } else {
      GLint len = 0;
      glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
      std::vector<char> text(static_cast<std::size_t>(len > 1 ? len : 1));
      glGetProgramInfoLog(p, len, nullptr, text.data());
      error = std::string(name) + " link: " + text.data();
    }
  }
  // A program keeps its attached shaders until it is deleted itself.
  glDeleteShader(vs);
  glDeleteShader(fs);
  if (!ok) {
    glDeleteProgram(p);
    return false;
  }
  if (program_) glDeleteProgram(program_);
  program_ = p;
  return true;
}

}  // namespace otlak::render
