#pragma once
// Builds an engine the way every command needs it: data folder, SQLite saved settings, seed,
// assets. Errors come back as text for the command to print; nothing here exits.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"

namespace otlak::app {

struct SessionDef {
  std::optional<std::string> dataDir;  // --data-dir
  std::uint64_t seed = 1;
  bool echoLog = true;
  bool memorySettings = false;  // no file at all (benchmarks)
};

// Null on failure, with the reason in `error`. `extra`: modules after the game's (the benchmarks').
std::unique_ptr<Engine> makeEngine(const SessionDef& def, std::string& error,
                                   const std::vector<EngineModule>& extra = {});

// makeEngine for a command: on failure prints the reason and sets exitCode (2 when it came from
// --data-dir, a bad argument; 1 otherwise) and returns null.
std::unique_ptr<Engine> openEngine(const SessionDef& def, const std::string& usage, int& exitCode,
                                   const std::vector<EngineModule>& extra = {});

// Loads the first level of a command at once; on failure prints the reason and returns false.
bool loadFirstLevel(Engine& engine, const std::string& level);

// FNV-1a over the saved state and every object's path and position (rounded), as 16 hex digits:
// the pin a replay test compares.
std::string stateHash(const nlohmann::json& dump);

// CLI11 check: a whole number of 0 or more, with a plain message otherwise.
extern const CLI::Validator wholeNumber;
// CLI11 checks: a finite number (no nan, inf or overflow); a seed that fits unsigned 64 bits.
extern const CLI::Validator finiteNumber;
extern const CLI::Validator seedNumber;

// Prints "otlak: <reason>" and a usage line to stderr and returns 2, the bad-argument exit code.
int badArgument(const std::string& reason, const std::string& usage);

}  // namespace otlak::app
