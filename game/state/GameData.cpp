/*
 * Moves the saved values between the static properties and the settings of whichever engine is
 * bound. Binding only marks the values as stale; the next property access goes through
 * ensureLoaded, which refills them from one snapshot. Assignments travel the other way through
 * store, which does nothing while no engine is bound.
 */
#include "game/state/GameData.h"

#include <cmath>
#include <sstream>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "game/state/Pens.h"

namespace {

std::string valueText(std::int32_t v) { return std::to_string(v); }
std::string valueText(float v) {
  std::ostringstream out;
  out << v;
  return out.str();
}
std::string entryText(const otlak::SettingsStore::Value& v) {
  if (const auto* f = std::get_if<float>(&v)) return "a float entry (" + valueText(*f) + ")";
  return "an int entry (" + valueText(std::get<std::int32_t>(v)) + ")";
}

}  // namespace

std::int32_t GameData::penFeed(int number) { return pen(number).feed.value(); }

std::int32_t GameData::penMilk(int number) { return pen(number).milk.value(); }

void GameData::bind(otlak::Engine& engine) {
  engine_ = &engine;
  loaded_ = false;
}

void GameData::unbind(otlak::Engine& engine) {
  // A newer engine may have been bound meanwhile; its binding must survive the teardown of an
  // older one.
  if (engine_ != &engine) return;
  engine_ = nullptr;
  loaded_ = false;
}

void GameData::ensureLoaded() {
  // Comparing store addresses catches a settings store swapped under an engine that has already
  // loaded.
  if (!loaded_ || (engine_ && loadedFrom_ != &engine_->settings())) reload();
}

void GameData::reload() {
  loaded_ = true;  // before reading, so nothing below can recurse into a second load
  // Writes the backing values directly, since assigning through the property would also store
  // every default.
  forEachProperty([](auto& p) { *p.backing() = p.defaultValue(); });
  loadedFrom_ = engine_ ? &engine_->settings() : nullptr;
  if (!engine_) return;
  const otlak::SettingsStore& s = engine_->settings();
  const auto saved = s.snapshot();
  otlak::Log& log = engine_->log();
  forEachProperty([&saved, &log](auto& p) {
    using T = std::remove_pointer_t<decltype(p.backing())>;
    const auto it = saved.find(p.key());
    if (it == saved.end()) return;  // missing: the default, silently
    const std::string useDefault = "; using the default " + valueText(p.defaultValue());
    // The type must match exactly: an int entry for the float Otsayisi is rejected, not converted.
    const T* v = std::get_if<T>(&it->second);
    if (!v) {
      log.error(std::string("saved \"") + p.key() + "\" is " + entryText(it->second) + ", not " +
                (std::is_same_v<T, float> ? "a float" : "an int") + useDefault);
      return;
    }
    // The finite test is needed because NaN passes both range comparisons. A saved Cantalimit of 0
    // is below its minimum of 1 and loads as 60.
    if (!std::isfinite(static_cast<double>(*v)) || *v < p.minValue() || *v > p.maxValue()) {
      log.error(std::string("saved \"") + p.key() + "\" holds " + valueText(*v) + ", outside " +
                valueText(p.minValue()) + " .. " + valueText(p.maxValue()) + useDefault);
      return;
    }
    *p.backing() = *v;
  });
}

void GameData::resetForLevelChange(std::int32_t penFeed) {
  forEachProperty([penFeed](auto& p) {
    using T = std::remove_pointer_t<decltype(p.backing())>;
    // These assignments use the property operator, so each changed value is also stored at once;
    // Kept values match neither branch.
    if (p.levelChange() == LevelChange::Reset)
      p = p.defaultValue();
    else if (p.levelChange() == LevelChange::Feed)
      p = static_cast<T>(penFeed);
  });
}

void GameData::store(const char* key, std::int32_t value) {
  if (engine_) engine_->settings().setInt(key, value);
}

void GameData::store(const char* key, float value) {
  if (engine_) engine_->settings().setFloat(key, value);
}
