/*
 * Looks entries up in a map whose values carry their own type, so a getter falls back to the
 * default both for a missing key and for one stored as the other type. Setters replace value and
 * type together. The switch reader is shared by every store and works only through the virtual
 * getters and setters.
 */
#include "engine/settings/SettingsStore.h"

#include <cmath>
#include <limits>

namespace otlak {

std::int32_t MemorySettingsStore::getInt(std::string_view key, std::int32_t def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const auto* v = std::get_if<std::int32_t>(&it->second);
  return v ? *v : def;
}

float MemorySettingsStore::getFloat(std::string_view key, float def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  const auto* v = std::get_if<float>(&it->second);
  return v ? *v : def;
}

void MemorySettingsStore::setInt(std::string_view key, std::int32_t value) {
  auto it = values_.find(key);
  if (it == values_.end())
    values_.emplace(std::string(key), value);
  else
    it->second = value;
}

void MemorySettingsStore::setFloat(std::string_view key, float value) {
  auto it = values_.find(key);
  if (it == values_.end())
    values_.emplace(std::string(key), value);
  else
    it->second = value;
}

bool MemorySettingsStore::hasKey(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void MemorySettingsStore::deleteAll() { values_.clear(); }

}  // namespace otlak

namespace otlak {

bool SettingsStore::getSwitch(std::string_view key, bool def) {
  if (unreadable(key)) {
    setInt(key, def ? 1 : 0);
    return def;
  }
  // NaN stands for "no float here", as a missing key or an int row gives the default. A float 0.5
  // reads as on; an int 0 yields NaN first, then reads as off through getInt.
  const float asFloat = getFloat(key, std::numeric_limits<float>::quiet_NaN());
  if (!std::isnan(asFloat)) return asFloat != 0.0f;
  return getInt(key, def ? 1 : 0) != 0;
}

}  // namespace otlak
