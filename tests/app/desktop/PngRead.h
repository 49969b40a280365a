#pragma once
// Reads PNG files for the render tests (stb_image, compiled here: the test binaries link no image
// library). Marked a system header so the library's own warnings stay out of -Werror.
#pragma GCC system_header

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <cstdint>
#include <string>
#include <vector>

namespace otlak::test {

struct Png {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;  // top row first
  bool ok() const { return width > 0 && height > 0; }
  const std::uint8_t* at(int x, int y) const {
    return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  }
};

inline Png readPng(const std::string& file) {
  Png p;
  int n = 0;
  unsigned char* data = stbi_load(file.c_str(), &p.width, &p.height, &n, 4);
  if (!data) return Png{};
  p.rgba.assign(data, data + static_cast<std::size_t>(p.width) * p.height * 4);
  stbi_image_free(data);
  return p;
}

}  // namespace otlak::test
