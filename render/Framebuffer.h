#pragma once
// An offscreen colour + depth/stencil target of a given size, and reading it back as an image.
// Needs the GL context current for its whole life.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/Gl.h"

namespace otlak::render {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, 4 bytes a pixel
};

class Framebuffer {
 public:
  // Null with the reason when the size is beyond the GL limits or the target is incomplete.
  static std::unique_ptr<Framebuffer> create(int width, int height, std::string& error);
  ~Framebuffer();
  Framebuffer(const Framebuffer&) = delete;
  Framebuffer& operator=(const Framebuffer&) = delete;

  void bind() const;   // draws go here until another framebuffer is bound
  Image read() const;  // the pixels, top row first
  int width() const { return width_; }
  int height() const { return height_; }

  static int maxSize();  // the largest width or height this context allows

 private:
  Framebuffer() = default;
  GLuint fbo_ = 0, color_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
};

}  // namespace otlak::render
