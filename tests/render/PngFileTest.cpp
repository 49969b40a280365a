// Pictures are written checked to the end: a disk that refuses the bytes is an error naming the
// file and the cause, never an empty file reported as saved.

#include "render/PngFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/TestSupport.h"

namespace {

otlak::render::Image twoByTwo() {
  otlak::render::Image image;
  image.width = image.height = 2;
  image.rgba.assign(16, 200);
  return image;
}

TEST(PngFile, AFullDiskIsAnErrorWithThePathAndTheCause) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::string error;
  EXPECT_FALSE(otlak::render::writePng("/dev/full", twoByTwo(), error));
  EXPECT_EQ(error, "cannot write /dev/full: No space left on device");
}

TEST(PngFile, APictureIsWrittenWhole) {
  otlak::test::TempDir dir;
  std::string error;
  const auto file = dir / "sub" / "a.png";
  ASSERT_TRUE(otlak::render::writePng(file, twoByTwo(), error)) << error;
  const std::string bytes = otlak::test::readFile(file);
  ASSERT_GT(bytes.size(), 8u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  EXPECT_EQ(bytes.substr(bytes.size() - 8, 4), "IEND");
}

}  // namespace
