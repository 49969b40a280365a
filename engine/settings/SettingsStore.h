#pragma once
// Saved settings: 32-bit int and float entries under string keys. The two types are distinct as
// stored: reading a float key as an int gives the default. Writes land in memory at once; a
// persistent store commits them in the background of the frame loop (see SqliteSettingsStore).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace otlak {

class SettingsStore {
 public:
  using Value = std::variant<std::int32_t, float>;

  virtual ~SettingsStore() = default;

  virtual std::int32_t getInt(std::string_view key, std::int32_t def) const = 0;
  virtual float getFloat(std::string_view key, float def) const = 0;
  virtual void setInt(std::string_view key, std::int32_t value) = 0;
  virtual void setFloat(std::string_view key, float value) = 0;
  virtual bool hasKey(std::string_view key) const = 0;
  // The stored row of `key` could not be read (skipped, with an error, when the store opened) and
  // the key has not been set since.
  virtual bool unreadable(std::string_view /*key*/) const { return false; }
  virtual void deleteAll() = 0;  // wipes every entry (persisted at the next commit)
  virtual std::map<std::string, Value, std::less<>> snapshot() const = 0;  // every entry, by key

  // An on/off switch of our own (sound, vibration, a hint shown): an int or a float row reads by
  // its value, 0 = off; a missing key gives `def`. A row that could not be read is written back
  // as `def`, the value in use, so its error is logged at one start only.
  bool getSwitch(std::string_view key, bool def);

  // Persistence schedule. `now` is the engine's unscaled clock in seconds.
  virtual void commitIfDue(double /*now*/) {}  // end of every frame
  virtual void commit() {}                     // at once: level change, pause, exit
  virtual bool persistent() const { return false; }
  // What the player should be told about saving right now ("" when all is well); the engine shows
  // each new text on screen for a while.
  virtual std::string notice() const { return {}; }
};

// Entries in memory only: unit tests, and play when nothing can be stored.
class MemorySettingsStore : public SettingsStore {
 public:
  std::int32_t getInt(std::string_view key, std::int32_t def) const override;
  float getFloat(std::string_view key, float def) const override;
  void setInt(std::string_view key, std::int32_t value) override;
  void setFloat(std::string_view key, float value) override;
  bool hasKey(std::string_view key) const override;
  void deleteAll() override;
  std::map<std::string, Value, std::less<>> snapshot() const override { return values_; }

 protected:
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace otlak
