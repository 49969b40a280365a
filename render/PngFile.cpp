#include "render/PngFile.h"

#include <stb_image_write.h>

#include <system_error>

#include "engine/core/FileWrite.h"

namespace otlak::render {

bool writePng(const std::filesystem::path& file, const Image& image, std::string& error) {
  if (image.width < 1 || image.height < 1 ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
    error = "no picture to write to " + file.string();
    return false;
  }
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (ec) {
    error = "cannot create the folder " + file.parent_path().string() + ": " + ec.message();
    return false;
  }
  // Encoded in memory and written by us: stb's own file writer ignores a failed write or close,
  // so a full disk gave an empty file reported as saved.
  std::string bytes;
  const auto append = [](void* out, void* data, int size) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(data),
                                           static_cast<std::size_t>(size));
  };
  if (!stbi_write_png_to_func(append, &bytes, image.width, image.height, 4, image.rgba.data(),
                              image.width * 4)) {
    error = "cannot encode the picture for " + file.string();
    return false;
  }
  return writeWholeFile(file, bytes, error);
}

}  // namespace otlak::render
