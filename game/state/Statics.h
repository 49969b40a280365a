#pragma once
// The "statics" dump section: every shared static of the game, by "Class.field". The game module
// adds the entries when it joins an engine (game/GameModule.cpp); adding a name again replaces it.

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

// Adds or replaces the entry `name` (e.g. "PlayerController.kosuyorMu"); fn reads the value.
void addStatic(std::string name, std::function<nlohmann::json()> fn);

// Every entry, read now, as one JSON object keyed by name.
nlohmann::json dumpStatics();
