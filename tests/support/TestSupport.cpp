/*
 * Gives tests their file, process and engine plumbing. A fixture merges the suite's modules into
 * the engine definition, builds the engine and attaches its scripted timeline; a test then loads a
 * level, advances frames and looks objects up by path. Failed lookups throw, which ends the test
 * case.
 */
#include "support/TestSupport.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include <sys/wait.h>
#include <unistd.h>

namespace otlak::test {

TempDir::TempDir() {
  std::random_device rd;
  const auto base = std::filesystem::temp_directory_path();
  for (int i = 0; i < 100; ++i) {
    auto p = base / ("otlak-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    // False means the folder already exists, so another random name is tried; other failures
    // throw.
    if (std::filesystem::create_directory(p)) {
      path_ = p;
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder");
}

TempDir::~TempDir() {
  // With an error code, a failed removal doesn't throw out of the destructor, which would
  // terminate the program.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void writeFile(const std::filesystem::path& file, const std::string& text) {
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out << text;
}

// A file that can't be opened reads as an empty string, the same as an empty file.
std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string caseName(std::string_view text) {
  std::string out;
  bool upper = true;
  for (const char c : text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      upper = false;
    } else {
      // Separators are dropped and capitalise what follows, so "a-b" and "a b" both become AB.
      upper = true;
    }
  }
  return out;
}

void copyClipBank(const TempDir& assetsDir) {
  writeFile(assetsDir / "audio" / "clips.json",
            readFile(std::filesystem::path(OTLAK_SOURCE_ASSETS_DIR) / "audio" / "clips.json"));
}

CommandResult runCommand(const std::string& shellCommand) {
  CommandResult r;
  FILE* p = ::popen((shellCommand + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, p)) r.output += buf;
  const int status = ::pclose(p);
  // A shell killed by a signal has no exit code, hence -1.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

EngineFixture::EngineFixture(EngineDef def) {
  // Overrides the caller's setting, and must precede the move of def below.
  def.echoLog = false;
  std::vector<EngineModule> modules = suiteModules();
  modules.insert(modules.end(), def.modules.begin(), def.modules.end());
  def.modules = std::move(modules);
  engine_ = std::make_unique<Engine>(std::move(def));
  engine_->setInputSource(&timeline_);
}

void EngineFixture::load(const std::string& levelJson, const std::string& name) {
  load(nlohmann::json::parse(levelJson), name);
}

void EngineFixture::load(const nlohmann::json& level, const std::string& name) {
  engine_->loadLevelFromJson(level, name);
}

void EngineFixture::frames(int n, float dt) {
  for (int i = 0; i < n; ++i) engine_->frame(dt);
}

void EngineFixture::seconds(float s, float dt) {
  // The small slack stops rounding in the summed frame times from adding an extra frame.
  const double end = engine_->time().time() + s - 1e-6;
  while (engine_->time().time() < end) engine_->frame(dt);
}

GameObject& EngineFixture::find(const std::string& path) {
  GameObject* o = engine_->scene().find(path);
  if (!o) throw std::runtime_error("no object at " + path);
  return *o;
}

}  // namespace otlak::test
