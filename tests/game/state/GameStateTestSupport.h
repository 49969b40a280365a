#pragma once
// An engine whose saved settings live in a real SQLite file in a temporary folder, so a test can
// "restart" by building a second engine on the same folder.

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/settings/SqliteSettingsStore.h"
#include "support/TestSupport.h"

namespace otlak::test {

// The fixture's engine with <dir>/settings.db as its store and dir as its data folder.
inline std::unique_ptr<EngineFixture> sqliteEngine(const std::filesystem::path& dir,
                                                   EngineDef def = {}) {
  def.dataDir = dir;
  auto fx = std::make_unique<EngineFixture>(std::move(def));
  fx->engine().setSettings(SqliteSettingsStore::open(
      dir / std::string(SqliteSettingsStore::kFileName), fx->engine().log()));
  return fx;
}

}  // namespace otlak::test
