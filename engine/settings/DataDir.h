#pragma once
// Where the game keeps its files (settings.db, screenshots): the user's data folder.

#include <filesystem>
#include <optional>
#include <string>

namespace otlak {

// The data folder, first of: `cliDataDir` (--data-dir), env OTLAK_DATA_DIR, $XDG_DATA_HOME/otlak,
// $HOME/.local/share/otlak. Unset or empty variables are skipped, as is a relative XDG_DATA_HOME
// (the XDG rule). Creates the folder with its parents and returns it as an absolute path.
// Throws std::runtime_error naming the folder and its source when it cannot be created, when
// `cliDataDir` holds an empty string, or when none of the sources is set.
std::filesystem::path resolveDataDir(const std::optional<std::string>& cliDataDir);

}  // namespace otlak
