#pragma once
// Helpers shared by the test suites: a temporary folder, and an engine fixture that builds levels
// from JSON strings and runs frames with a fixed frame time.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/input/InputTimeline.h"

namespace otlak::test {

// The modules of every engine a test program builds (the game's, above the engine suite), defined
// once per program in its SuiteModules.cpp.
std::vector<EngineModule> suiteModules();

// A fresh folder under the system temp dir, removed with everything in it at destruction.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// Writes text to a file, creating its folders.
void writeFile(const std::filesystem::path& file, const std::string& text);
std::string readFile(const std::filesystem::path& file);
// The game's own clip bank (assets/audio/clips.json) copied into a test's assets folder, so the
// sounds a test hears are the names the game really has.
void copyClipBank(const TempDir& assetsDir);

// A shell command's exit code and its stdout and stderr together.
struct CommandResult {
  int code = -1;  // -1 when it did not exit normally
  std::string output;
};
CommandResult runCommand(const std::string& shellCommand);
#ifdef OTLAK_BINARY
// The otlak binary under test with these arguments, after optional "VAR=value ..." assignments.
// Inline: the support library is built once for every suite, and only some name the binary.
inline CommandResult runOtlak(const std::string& args, const std::string& env = "") {
  return runCommand(env + " " OTLAK_BINARY " " + args);
}
#endif

// Readable names for a table of parameterised cases, each with a `name`: gtest's case name
// ("walk in, stay" becomes WalkInStay) as the generator of INSTANTIATE_TEST_SUITE_P, and the name
// wherever gtest prints the parameter, in place of a dump of its bytes.
std::string caseName(std::string_view text);
struct ByName {
  template <class Info>
  std::string operator()(const Info& info) const {
    return caseName(info.param.name);
  }
};

// An engine with an in-memory store, quiet log, the suite's modules before any of `def`, and a
// scripted timeline as its input source.
class EngineFixture {
 public:
  explicit EngineFixture(EngineDef def = {});
  Engine& engine() { return *engine_; }
  Scene& scene() { return engine_->scene(); }
  InputTimeline& timeline() { return timeline_; }

  void load(const std::string& levelJson, const std::string& name = "test");  // throws LevelError
  void load(const char* levelJson, const std::string& name = "test") {
    load(std::string(levelJson), name);
  }
  void load(const nlohmann::json& level, const std::string& name = "test");
  void frames(int n, float dt = 1.0f / 60.0f);     // runs n frames
  void seconds(float s, float dt = 1.0f / 60.0f);  // runs frames until s seconds passed
  GameObject& find(const std::string& path);       // fails the test if missing

  template <class T>
  T& component(const std::string& path) {
    T* c = find(path).getComponent<T>();
    if (!c) throw std::runtime_error("no such component on " + path);
    return *c;
  }

 private:
  std::unique_ptr<Engine> engine_;
  InputTimeline timeline_;
};

}  // namespace otlak::test
