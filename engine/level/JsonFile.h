#pragma once
// Reading JSON data files so that every failure — a missing file, a folder, bad syntax, bad
// UTF-8, a number too large — is a LevelError naming the file and the JSON pointer reached.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace otlak {

// `what` names the kind of file for "no such <what> file".
nlohmann::json readJsonFile(const std::filesystem::path& path, const std::string& what);
// The same rules for text already in memory; `file` is only used in messages.
nlohmann::json parseJsonText(std::string_view text, const std::string& file);

// One JSON pointer reference token, escaped ("~" -> "~0", "/" -> "~1").
std::string escapePointerToken(std::string_view token);

// A JSON number as a finite float, or nothing when it is not a number or out of float range.
std::optional<float> finiteFloat(const nlohmann::json& j);

}  // namespace otlak
