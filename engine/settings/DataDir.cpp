/*
 * Picks one data folder from the command line or the environment, makes it absolute and ensures
 * that it exists. The choice carries the name of its source along, so that a failure to create the
 * folder can say which setting to correct.
 */
#include "engine/settings/DataDir.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace otlak {

namespace {

std::optional<std::string> env(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to an empty string counts as unset, so the search moves on to the next source.
  if (!value || !*value) return std::nullopt;
  return std::string(value);
}

std::pair<std::filesystem::path, std::string> chooseDataDir(
    const std::optional<std::string>& cliDataDir) {
  if (cliDataDir) {
    if (cliDataDir->empty()) throw std::runtime_error("--data-dir: the folder name is empty");
    return {*cliDataDir, "--data-dir"};
  }
  if (auto dir = env("OTLAK_DATA_DIR")) return {*dir, "OTLAK_DATA_DIR"};
  // With XDG_DATA_HOME=data, a relative path, this branch is passed over and HOME decides.
  if (auto xdg = env("XDG_DATA_HOME"); xdg && std::filesystem::path(*xdg).is_absolute())
    return {std::filesystem::path(*xdg) / "otlak", "XDG_DATA_HOME"};
  if (auto home = env("HOME"))
    return {std::filesystem::path(*home) / ".local" / "share" / "otlak", "HOME"};
  throw std::runtime_error(
      "no data folder: give --data-dir or set OTLAK_DATA_DIR, XDG_DATA_HOME or HOME");
}

}  // namespace

std::filesystem::path resolveDataDir(const std::optional<std::string>& cliDataDir) {
  auto [dir, source] = chooseDataDir(cliDataDir);
  std::error_code ec;
  auto absolute = std::filesystem::absolute(dir, ec);
  if (!ec) dir = std::move(absolute);
  std::filesystem::create_directories(dir, ec);
  std::error_code dirEc;
  // A plain file at that path is reported here too.
  if (ec || !std::filesystem::is_directory(dir, dirEc)) {
    throw std::runtime_error(
        "cannot create the data folder '" + dir.string() + "' (from " + source +
        "): " + (ec ? ec.message() : std::string("a file of that name is in the way")));
  }
  return dir;
}

}  // namespace otlak
