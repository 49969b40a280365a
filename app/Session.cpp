/*
 * Takes a command from its parsed options to an engine with a loaded level, and holds the argument
 * checks and the state hash that commands share. openEngine looks for the assets, then has
 * makeEngine resolve the data folder, build the engine and attach its settings; loadFirstLevel
 * comes after that, once the caller has set up input and drawing. Failures turn into a printed
 * reason plus an exit code or a false result.
 */
#include "app/Session.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/settings/DataDir.h"
#include "engine/settings/SqliteSettingsStore.h"
#include "game/GameModule.h"

namespace otlak::app {

std::unique_ptr<Engine> makeEngine(const SessionDef& def, std::string& error,
                                   const std::vector<EngineModule>& extra) {
  EngineDef ed;
  ed.seed = def.seed;
  ed.modules = {gameModule()};
  ed.modules.insert(ed.modules.end(), extra.begin(), extra.end());
  ed.echoLog = def.echoLog;
  if (!def.memorySettings) {
    try {
      ed.dataDir = resolveDataDir(def.dataDir);
    } catch (const std::exception& e) {
      error = e.what();
      return nullptr;
    }
  }
  auto engine = std::make_unique<Engine>(std::move(ed));
  if (!def.memorySettings) {
    // Has to follow the construction: the store's path and its log both come from the engine.
    engine->setSettings(SqliteSettingsStore::open(
        engine->dataDir() / std::string(SqliteSettingsStore::kFileName), engine->log()));
  }
  return engine;
}

std::unique_ptr<Engine> openEngine(const SessionDef& def, const std::string& usage, int& exitCode,
                                   const std::vector<EngineModule>& extra) {
  std::string error = Engine::assetsNotFound();
  if (!error.empty()) {
    std::fprintf(stderr, "otlak: %s\n", error.c_str());
    exitCode = 1;
    return nullptr;
  }
  auto engine = makeEngine(def, error, extra);
  if (engine) return engine;
  // The one failure makeEngine reports is a data folder that did not resolve. It is the user's
  // argument, exit 2, only if a folder was named; a failing default folder is exit 1.
  if (def.dataDir) {
    exitCode = badArgument("--data-dir: " + error, usage);
  } else {
    std::fprintf(stderr, "otlak: %s\n", error.c_str());
    exitCode = 1;
  }
  return nullptr;
}

bool loadFirstLevel(Engine& engine, const std::string& level) {
  try {
    engine.loadLevelNow(level);
    return true;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "otlak: could not load level \"%s\": %s\n", level.c_str(), e.what());
    return false;
  }
}

std::string stateHash(const nlohmann::json& dump) {
  nlohmann::json pin;
  if (dump.contains("gameData")) pin["gameData"] = dump["gameData"];
  nlohmann::json objs = nlohmann::json::array();
  if (dump.contains("objects"))
    for (const auto& o : dump["objects"]) {
      nlohmann::json p = nlohmann::json::array();
      // Rounds to thousandths, so 1.2344 and 1.2341 both become 1234 and tiny float differences do
      // not alter the hash. Whole numbers also avoid a separate text for -0.0.
      for (const auto& v : o["position"]) p.push_back(std::llround(v.get<double>() * 1000.0));
      objs.push_back({o["path"], o["active"], p});
    }
  pin["objects"] = std::move(objs);
  const std::string text = pin.dump();
  // Changing this start value, the multiplier or the layout of the text changes the hashes, and
  // pins recorded earlier stop matching. The product wraps at 64 bits by design of unsigned
  // arithmetic.
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
  return buf;
}

const CLI::Validator wholeNumber(
    [](std::string& s) -> std::string {
      // Eighteen digits at most, so the largest value, 999999999999999999, still fits a signed
      // 64-bit integer.
      if (s.empty() || s.size() > 18 || s.find_first_not_of("0123456789") != std::string::npos)
        return "expected a whole number of 0 or more, found \"" + s + "\"";
      return "";
    },
    "N>=0");

const CLI::Validator finiteNumber(
    [](std::string& s) -> std::string {
      // CLI11's own range checks let "nan" through (every comparison with it is false).
      char* end = nullptr;
      errno = 0;
      const double v = std::strtod(s.c_str(), &end);
      // strtod stops at the first character it cannot use, so "1.5x" is caught by the end pointer
      // and "1e999" by ERANGE.
      if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v) || errno == ERANGE)
        return "expected a finite number, found \"" + s + "\"";
      return "";
    },
    "NUMBER");

const CLI::Validator seedNumber(
    [](std::string& s) -> std::string {
      const std::string wanted =
          "expected a whole number from 0 to 18446744073709551615, found \"" + s + "\"";
      // The digit test must come first, because strtoull accepts "-1" and wraps it to a huge
      // number.
      if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos) return wanted;
      errno = 0;
      std::strtoull(s.c_str(), nullptr, 10);
      return errno == ERANGE ? wanted : "";
    },
    "SEED");

int badArgument(const std::string& reason, const std::string& usage) {
  std::fprintf(stderr, "otlak: %s\nusage: %s\n", reason.c_str(), usage.c_str());
  return 2;
}

}  // namespace otlak::app
