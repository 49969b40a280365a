// Every input the fuzzers (or the reports) found crashing, replayed through the same entry points:
// each must end in a named error or a loaded level, never in a crash or a sanitizer report.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/FuzzTargets.h"

namespace {

namespace fs = std::filesystem;

TEST(FuzzRegressionTest, EveryRegressionFileIsHandled) {
  int replayed = 0;
  for (const auto& dir : fs::directory_iterator(OTLAK_FUZZ_REGRESSIONS)) {
    const auto target = otlak::fuzz::byName(dir.path().filename().string());
    ASSERT_NE(target, nullptr) << "no fuzz target named like the folder " << dir.path();
    for (const auto& f : fs::directory_iterator(dir.path())) {
      std::ifstream in(f.path(), std::ios::binary);
      const std::string bytes(std::istreambuf_iterator<char>(in), {});
      SCOPED_TRACE(f.path().string());
      target(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 0);
}

}  // namespace
