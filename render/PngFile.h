#pragma once
// Writes an image as a PNG file (stb_image_write). Creates the parent folder when missing.

#include <filesystem>
#include <string>

#include "render/Framebuffer.h"

namespace otlak::render {

// False with the reason in `error` (folder or file not writable, empty image).
bool writePng(const std::filesystem::path& file, const Image& image, std::string& error);

}  // namespace otlak::render
