#pragma once
// One saved game value: reads give the in-memory value, every assignment also writes the stored
// setting under the property's key at once. The operations are defined in GameData.h, since they
// need the shared load and store of GameData.

#include <cstdint>
#include <limits>
#include <type_traits>

// What the level change does to a saved value.
enum class SavedLevelChange {
  Kept,   // survives it
  Reset,  // back to its default
  Feed,   // set to the feed a pen needs in the new level
};

template <class T>
class SavedProperty {
  static_assert(std::is_same_v<T, std::int32_t> || std::is_same_v<T, float>,
                "saved values are 32-bit ints or floats");

 public:
  // key: the stored-settings key (a string literal).
  // [lo, hi]: what play can produce; a saved value outside it loads as the default.
  constexpr SavedProperty(const char* key, T def, SavedLevelChange levelChange,
                          T lo = std::numeric_limits<T>::lowest(),
                          T hi = std::numeric_limits<T>::max())
      : key_(key), value_(def), default_(def), levelChange_(levelChange), min_(lo), max_(hi) {}
  SavedProperty(const SavedProperty&) = delete;  // a copy would alias the same saved value

  // ---- by name, as the game uses them ----
  operator T() const;                 // the value (loads the saved state first)
  SavedProperty& operator=(T value);  // sets and stores at once, also when unchanged
  SavedProperty& operator=(const SavedProperty& other);  // assigns the other's value
  // The same as the conversion, for format/printing
  T value() const { return static_cast<T>(*this); }

  // ---- description ----
  const char* key() const { return key_; }     // stored-settings key, the property's own name
  T defaultValue() const { return default_; }  // value when the key is missing
  SavedLevelChange levelChange() const { return levelChange_; }
  T minValue() const { return min_; }
  T maxValue() const { return max_; }

  // ---- for GameData's load: the value itself, without loading or storing ----
  T* backing() const { return &value_; }

 private:
  const char* key_;
  mutable T value_;
  T default_;
  SavedLevelChange levelChange_;
  T min_, max_;
};
