/*
 * Makes a colour and depth/stencil target out of renderbuffers and copies its pixels back to
 * memory as an image. create() checks the size against maxSize(), builds the GL objects and leaves
 * the new framebuffer bound; bind() selects it again for later draws, and read() fetches the
 * result. The object owns its GL names and deletes them in the destructor, so the context must
 * still be current then.
 */
#include "render/Framebuffer.h"

#include <algorithm>
#include <cstring>

namespace otlak::render {

int Framebuffer::maxSize() {
  GLint rb = 0, vp[2] = {0, 0};
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &rb);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, vp);
  // One number serves both sides, so the tightest limit wins: 16384 for renderbuffers with a
  // viewport of 8192 x 8192 gives 8192.
  return std::min({static_cast<int>(rb), static_cast<int>(vp[0]), static_cast<int>(vp[1])});
}

std::unique_ptr<Framebuffer> Framebuffer::create(int width, int height, std::string& error) {
  const int limit = maxSize();
  if (width < 1 || height < 1 || width > limit || height > limit) {
    error = "a " + std::to_string(width) + " x " + std::to_string(height) +
            " picture is outside what this GL can draw (1 to " + std::to_string(limit) +
            " pixels a side)";
    return nullptr;
  }
  // Drops errors left by earlier calls, so that those read after the setup belong to it.
  takeGlErrors();
  std::unique_ptr<Framebuffer> f(new Framebuffer());
  f->width_ = width;
  f->height_ = height;
  glGenFramebuffers(1, &f->fbo_);
  glGenRenderbuffers(1, &f->color_);
  glGenRenderbuffers(1, &f->depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, f->color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, f->depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, f->fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, f->color_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            f->depth_);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  const std::string glErrors = takeGlErrors();
  if (status != GL_FRAMEBUFFER_COMPLETE || !glErrors.empty()) {
    error = "cannot make a " + std::to_string(width) + " x " + std::to_string(height) +
            " offscreen picture" +
            (glErrors.empty() ? " (framebuffer incomplete)" : " (" + glErrors + ")");
    // Drawing goes back to the default framebuffer; the half-made objects are deleted with f.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return nullptr;
  }
  return f;
}

Framebuffer::~Framebuffer() {
  glDeleteFramebuffers(1, &fbo_);
  glDeleteRenderbuffers(1, &color_);
  glDeleteRenderbuffers(1, &depth_);
}

void Framebuffer::bind() const { glBindFramebuffer(GL_FRAMEBUFFER, fbo_); }

Image Framebuffer::read() const {
  Image img;
  img.width = width_;
  img.height = height_;
  img.rgba.resize(static_cast<std::size_t>(width_) * height_ * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  // No padding between rows: the swap below counts on exactly width * 4 bytes each.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  // GL counts rows from the bottom; pictures start at the top.
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  std::vector<std::uint8_t> tmp(row);
  // Swaps rows from the outside in: of 5 rows, 0 with 4 and 1 with 3, while row 2 stays.
  for (int y = 0; y < height_ / 2; ++y) {
    std::uint8_t* a = img.rgba.data() + static_cast<std::size_t>(y) * row;
    std::uint8_t* b = img.rgba.data() + static_cast<std::size_t>(height_ - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
  // The picture is opaque whatever alpha the blending left behind.
  for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  return img;
}

}  // namespace otlak::render
