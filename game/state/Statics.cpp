/*
 * Readers sit in a function-local map, built on first use, and run when a dump is taken, so values
 * are those of that moment.
 */
#include "game/state/Statics.h"

#include <map>

#include "engine/Engine.h"

namespace {

std::map<std::string, std::function<nlohmann::json()>>& entries() {
  static std::map<std::string, std::function<nlohmann::json()>> list;
  return list;
}

}  // namespace

void addStatic(std::string name, std::function<nlohmann::json()> fn) {
  entries()[std::move(name)] = std::move(fn);
}

nlohmann::json dumpStatics() {
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [name, fn] : entries()) j[name] = fn();
  return j;
}
