/*
 * Builds a quiet engine definition from the game and benchmark modules, and ties a temporary
 * folder to an object's lifetime.
 */
#include "support/BenchSupport.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "game/GameModule.h"
#include "game/bench/BenchModule.h"

namespace otlak::bench {

EngineDef engineDef(std::vector<EngineModule> extra) {
  EngineDef d;
  d.echoLog = false;
  d.modules = {gameModule(), benchModule()};
  d.modules.insert(d.modules.end(), extra.begin(), extra.end());
  return d;
}

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "otlak-bench-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` is the real path only after this succeeds.
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("cannot make a scratch folder in " + pattern);
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // With an error_code a failed removal cannot throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void ScratchDir::write(const std::string& name, const std::string& text) const {
  const std::filesystem::path file = path_ / name;
  // ofstream creates no folders: "a/b.json" needs "a" first.
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

}  // namespace otlak::bench
