#pragma once
// One saved game value: reads give the in-memory value, every assignment also writes the stored
// setting under the property's key at once. The operations are defined in GameData.h, since they
// need the shared load and store of GameData.

#include <cstdint>
#include <type_traits>

template <class T>
class SavedProperty {
  static_assert(std::is_same_v<T, std::int32_t> || std::is_same_v<T, float>,
                "saved values are 32-bit ints or floats");

 public:
  // key: the stored-settings key (a string literal); backing: the static that holds the value.
  constexpr SavedProperty(const char* key, T* backing, T def) : key_(key), backing_(backing), default_(def) {}
  SavedProperty(const SavedProperty&) = delete;  // a copy would alias the same saved value

  // ---- by name, as the game uses them ----
  operator T() const;                                    // the value (loads the saved state first)
  SavedProperty& operator=(T value);                     // sets and stores at once, also when unchanged
  SavedProperty& operator=(const SavedProperty& other);  // assigns the other's value
  T value() const { return static_cast<T>(*this); }      // the same as the conversion, for format/printing

  // ---- description ----
  const char* key() const { return key_; }   // stored-settings key, the property's own name
  T defaultValue() const { return default_; }  // value when the key is missing

  // ---- for GameData's load ----
  T* backing() const { return backing_; }

 private:
  const char* key_;
  T* backing_;
  T default_;
};
