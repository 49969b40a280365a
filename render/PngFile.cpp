/*
 * Checks the picture, makes its folder and hands the pixels to stb_image_write, stopping at the
 * first step that fails.
 */
#include "render/PngFile.h"

#include <stb_image_write.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace otlak::render {

bool writePng(const std::filesystem::path& file, const Image& image, std::string& error) {
  if (image.width < 1 || image.height < 1 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    error = "no picture to write to " + file.string();
    return false;
  }
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  // A folder that already exists leaves this clear.
  if (ec) {
    error = "cannot create the folder " + file.parent_path().string() + ": " + ec.message();
    return false;
  }
  // Cleared so that a failure below does not report an older error; if it is still 0 then, the
  // message gives no reason.
  errno = 0;
  if (!stbi_write_png(file.c_str(), image.width, image.height, 4, image.rgba.data(),
                      image.width * 4)) {
    error = "cannot write " + file.string() +
            (errno ? std::string(": ") + std::strerror(errno) : std::string());
    return false;
  }
  return true;
}

}  // namespace otlak::render
