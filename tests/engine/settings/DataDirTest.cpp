/*
 * Runs resolveDataDir against real environment variables and a scratch folder. The table test
 * fills in the sources of one Case and checks which one wins and that its folder exists; the other
 * test gives it unusable sources and reads the error text. Both build a DataDirEnv before setting
 * variables, since its constructor clears them and so keeps the machine's own settings out of the
 * result.
 */
#include "engine/settings/DataDir.h"

#include <stdlib.h>

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <stdexcept>
#include <string>

#include "support/TestSupport.h"

namespace otlak {
namespace {

using test::TempDir;
using test::writeFile;

// Sets the variables resolveDataDir reads for one test and puts the old values back after.
class DataDirEnv {
 public:
  static constexpr std::array<const char*, 3> kNames = {"OTLAK_DATA_DIR", "XDG_DATA_HOME", "HOME"};

  DataDirEnv() {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      const char* v = getenv(kNames[i]);
      // Copied into a string because the pointer from getenv may not outlive the unsetenv below. A
      // nullopt records that the variable did not exist, so the destructor removes it instead of
      // setting it.
      saved_[i] = v ? std::optional<std::string>(v) : std::nullopt;
      unsetenv(kNames[i]);
    }
  }
  ~DataDirEnv() {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      if (saved_[i])
        setenv(kNames[i], saved_[i]->c_str(), 1);
      else
        unsetenv(kNames[i]);
    }
  }
  void set(const char* name, const std::optional<std::string>& value) {
    if (value) setenv(name, value->c_str(), 1);
  }

 private:
  std::array<std::optional<std::string>, kNames.size()> saved_;
};

// Values are placed under a scratch folder, except "rel:..." which is passed on as a relative path.
struct Case {
  const char* name;
  std::optional<std::string> cli, otlakDataDir, xdgDataHome, home;
  std::string expected;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DataDirOrderTest : public ::testing::TestWithParam<Case> {};

TEST_P(DataDirOrderTest, PicksTheFirstSourceSetAndCreatesIt) {
  const Case& c = GetParam();
  TempDir dir;
  DataDirEnv env;
  // Absent and empty values pass through unchanged, as joining an empty one would yield the
  // scratch folder itself. "xdg" becomes a path inside that folder, while "rel:relative/xdg"
  // becomes plain "relative/xdg".
  auto under = [&](const std::optional<std::string>& v) -> std::optional<std::string> {
    if (!v || v->empty()) return v;
    if (v->rfind("rel:", 0) == 0) return v->substr(4);
    return (dir.path() / *v).string();
  };
  env.set("OTLAK_DATA_DIR", under(c.otlakDataDir));
  env.set("XDG_DATA_HOME", under(c.xdgDataHome));
  env.set("HOME", under(c.home));

  const auto got = resolveDataDir(under(c.cli));
  EXPECT_EQ(got, dir.path() / c.expected);
  // The test never makes these folders, so for "cli/deep/dir" all three levels have to come from
  // resolveDataDir.
  EXPECT_TRUE(std::filesystem::is_directory(got));
}

INSTANTIATE_TEST_SUITE_P(
    Sources, DataDirOrderTest,
    ::testing::Values(
        Case{"CommandLineFirst", "cli/deep/dir", "env", "xdg", "home", "cli/deep/dir"},
        Case{"ThenOtlakDataDir", std::nullopt, "env", "xdg", "home", "env"},
        Case{"ThenXdgDataHome", std::nullopt, std::nullopt, "xdg", "home", "xdg/otlak"},
        Case{"ThenHome", std::nullopt, std::nullopt, std::nullopt, "home",
             "home/.local/share/otlak"},
        Case{"EmptyVariablesAreUnset", std::nullopt, "", "", "home", "home/.local/share/otlak"},
        Case{"RelativeXdgIsIgnored", std::nullopt, std::nullopt, "rel:relative/xdg", "home",
             "home/.local/share/otlak"}),
    test::ByName());

TEST(DataDir, BadSourcesThrowAClearError) {
  TempDir dir;
  DataDirEnv env;
  env.set("HOME", dir.path().string());
  auto message = [](const std::optional<std::string>& cli) {
    try {
      resolveDataDir(cli);
    } catch (const std::runtime_error& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };

  // HOME is usable here, so an empty command line value must be an error and not fall through to
  // the next source.
  EXPECT_NE(message(std::string()).find("--data-dir"), std::string::npos);

  // A plain file in the middle of the path makes it impossible to create a folder below it.
  writeFile(dir / "file", "x");
  const auto blocked = (dir / "file" / "otlak").string();
  const auto why = message(blocked);
  EXPECT_NE(why.find(blocked), std::string::npos) << why;
  EXPECT_NE(why.find("--data-dir"), std::string::npos) << why;

  unsetenv("HOME");
  EXPECT_NE(message(std::nullopt).find("HOME"), std::string::npos);
}

}  // namespace
}  // namespace otlak
