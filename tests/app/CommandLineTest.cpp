// The `otlak` command line as a user types it: the version, help, options without a command.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TestSupport.h"

namespace {

using otlak::test::runOtlak;
using Result = otlak::test::CommandResult;

TEST(CommandLine, VersionHelpAndPlayByDefault) {
  const Result version = runOtlak("--version");
  EXPECT_EQ(version.code, 0) << version.output;
  EXPECT_EQ(version.output.rfind("otlak 0.", 0), 0u) << version.output;
  EXPECT_NE(version.output.find(" (commit "), std::string::npos) << version.output;

  const Result help = runOtlak("--help");
  EXPECT_EQ(help.code, 0);
  EXPECT_NE(help.output.find("play"), std::string::npos) << help.output;
  const Result word = runOtlak("help");
  EXPECT_EQ(word.code, 0);
  EXPECT_EQ(word.output, help.output);
#if OTLAK_HAS_RENDER
  // Options alone are play's: its own message for a bad size, before any window opens.
  const Result size = runOtlak("--size 0x0");
  EXPECT_EQ(size.code, 2) << size.output;
  EXPECT_NE(size.output.find("--size: expected WIDTHxHEIGHT"), std::string::npos) << size.output;
#endif
  const Result unknown = runOtlak("--no-such-option");
  EXPECT_EQ(unknown.code, 2) << unknown.output;
}

// A binary away from the build folder with no assets beside it says where it looked, and never
// falls back on the source tree's.
TEST(CommandLine, NamesWhereItLookedForTheAssets) {
  otlak::test::TempDir dir;
  std::filesystem::create_directories(dir / "bin");
  std::filesystem::copy_file(OTLAK_BINARY, dir / "bin/otlak");
  const Result r = otlak::test::runCommand(
      "env -u OTLAK_ASSETS_DIR " + (dir / "bin/otlak").string() + " run --level level1 --frames 1");
  EXPECT_EQ(r.code, 1) << r.output;
  EXPECT_NE(
      r.output.find((dir / "bin/assets").string() + ", " + (dir / "share/otlak/assets").string()),
      std::string::npos)
      << r.output;
  EXPECT_EQ(r.output.find("state-hash"), std::string::npos) << r.output;
}

}  // namespace
