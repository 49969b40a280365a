#pragma once
// What the benchmark programs share: an engine as a benchmark wants it, and a scratch folder.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace otlak::bench {

// A quiet log, the game module, then `extra` (a benchmark's own components).
EngineDef engineDef(std::vector<EngineModule> extra = {});

// A fresh folder under the system temp dir, removed with everything in it at destruction.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  // Writes `text` to the file `name` in the folder, creating its folders.
  void write(const std::string& name, const std::string& text) const;

 private:
  std::filesystem::path path_;
};

}  // namespace otlak::bench
