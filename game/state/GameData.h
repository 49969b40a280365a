#pragma once
// The saved game state: 29 values that survive a restart, each behind a property named after its
// stored-settings key, all listed once in OTLAK_GAME_DATA below. Read and assign them by name:
//
//   GameData::Money = GameData::Money + 5;   // written to the settings store at once
//
// The whole state is loaded from the bound engine's settings store, in declaration order, just
// before the first read or assignment after GameData is bound to an engine (every Engine binds it
// when it is built, through an engine module), and again if the engine's store is replaced (the
// app swaps in the SQLite store after building the engine). A missing key gives the property's
// default; loading writes nothing. With no engine bound, values live in memory only.
// Loading sanitises once: an entry of the other numeric type, a non-finite float or a value outside
// the property's range loads as the default, with one log line naming the key.

#include <cstdint>
#include <limits>
#include <type_traits>

#include "engine/scene/Component.h"
#include "game/state/SavedProperty.h"

namespace otlak {
class Engine;
class SettingsStore;
}  // namespace otlak

// The saved values, once, in load order: name (= stored-settings key), type, default, what the
// level change does to it (Kept; Reset to the default; Feed: set to the feed a pen needs), and the
// range a saved value must be in to load (what play can produce where a value outside it would
// break play: a capacity of 0 divides by zero, a negative price pays the buyer; any int loads
// elsewhere, and floats must also be finite). The properties, their defaults, the load, the dump
// and the level-change reset all come from here.
#define OTLAK_GAME_DATA(X)                                                                        \
  X(Level, Int, 1, Kept, kIntMin, kIntMax)              /* current level, 1 or 2 */               \
  X(Money, Int, 0, Kept, kIntMin, kIntMax)              /* the player's money */                  \
  X(Levelmoney, Int, 0, Reset, kIntMin, kIntMax)        /* money from milk sold in this level */  \
  X(Otsayisi, Float, 0.0f, Reset, kFloatMin, kFloatMax) /* grass units in the bag */              \
  X(Levelotsayisi, Float, 0.0f, Reset, kFloatMin, kFloatMax) /* bag units fished in this level */ \
  X(Sutsayisi, Float, 0.0f, Reset, kFloatMin, kFloatMax)     /* milk bottles carried */           \
  X(Cantalimit, Int, 60, Kept, 1, kIntMax)                   /* bag capacity */                   \
  X(Hayvan1, Int, kMilkCapacity, Feed, kIntMin, kIntMax)     /* feed pen 1 still needs */         \
  X(Hayvan2, Int, kMilkCapacity, Feed, kIntMin, kIntMax)     /* feed pen 2 still needs */         \
  X(Hayvan3, Int, kMilkCapacity, Feed, kIntMin, kIntMax)     /* feed pen 3 still needs */         \
  X(Hayvan4, Int, kMilkCapacity, Feed, kIntMin, kIntMax)     /* feed pen 4 still needs */         \
  X(Cantafiyat, Int, 60, Kept, 0, kIntMax)                   /* price of the next bag upgrade */  \
  X(Tirpanfiyat, Int, 140, Kept, 0, kIntMax)           /* price of the next scythe upgrade */     \
  X(Tirpanpower, Int, 100, Kept, kIntMin, kIntMax)     /* scythe power (shown only) */            \
  X(Sut1, Int, 0, Reset, kIntMin, kIntMax)             /* milk waiting in pen 1 */                \
  X(Sut2, Int, 0, Reset, kIntMin, kIntMax)             /* milk waiting in pen 2 */                \
  X(Sut3, Int, 0, Reset, kIntMin, kIntMax)             /* milk waiting in pen 3 */                \
  X(Sut4, Int, 0, Reset, kIntMin, kIntMax)             /* milk waiting in pen 4 */                \
  X(Satilansut, Int, 0, Reset, kIntMin, kIntMax)       /* milk sold in this level */              \
  X(Mevcuttasksayisi, Int, 3, Reset, kIntMin, kIntMax) /* tasks with unclaimed reward */          \
  X(Task1mevcut, Int, 0, Reset, kIntMin, kIntMax)      /* progress of task 1 */                   \
  X(Task2mevcut, Int, 0, Reset, kIntMin, kIntMax)      /* progress of task 2 */                   \
  X(Task3mevcut, Int, 0, Reset, kIntMin, kIntMax)      /* progress of task 3 */                   \
  X(Odul1alindi, Int, 0, Reset, kIntMin, kIntMax)      /* 1: reward of task 1 claimed */          \
  X(Odul2alindi, Int, 0, Reset, kIntMin, kIntMax)      /* 1: reward of task 2 claimed */          \
  X(Odul3alindi, Int, 0, Reset, kIntMin, kIntMax)      /* 1: reward of task 3 claimed */          \
  X(Task1acildi, Int, 0, Reset, kIntMin, kIntMax)      /* 1: completion of task 1 announced */    \
  X(Task2acildi, Int, 0, Reset, kIntMin, kIntMax)      /* 1: completion of task 2 announced */    \
  X(Task3acildi, Int, 0, Reset, kIntMin, kIntMax)      /* 1: completion of task 3 announced */

class GameData : public otlak::Behaviour {
 public:
  using Int = SavedProperty<std::int32_t>;
  using Float = SavedProperty<float>;
  using LevelChange = SavedLevelChange;

  // ---- the properties, each holding its value (its default until the load) ----
  static constexpr std::int32_t kIntMin = std::numeric_limits<std::int32_t>::min();
  static constexpr std::int32_t kIntMax = std::numeric_limits<std::int32_t>::max();
  static constexpr float kFloatMin = std::numeric_limits<float>::lowest();
  static constexpr float kFloatMax = std::numeric_limits<float>::max();
  // The feed a pen's animal needs, which is also the most milk its pen holds.
  static constexpr std::int32_t kMilkCapacity = 100;
  // The milk sold in a level that opens its next-level zone.
  static constexpr std::int32_t kMilkToLeave = 100;
#define OTLAK_GAME_DATA_PROPERTY(name, type, def, levelChange, lo, hi) \
  static inline type name{#name, def, LevelChange::levelChange, lo, hi};
  OTLAK_GAME_DATA(OTLAK_GAME_DATA_PROPERTY)
#undef OTLAK_GAME_DATA_PROPERTY

#define OTLAK_GAME_DATA_COUNT(...) +1
  static constexpr int kPropertyCount = 0 OTLAK_GAME_DATA(OTLAK_GAME_DATA_COUNT);
#undef OTLAK_GAME_DATA_COUNT

  // ---- binding (engine modules call these for every engine; tests may call them too) ----
  // Stores go to this engine's settings; the next use reloads
  static void bind(otlak::Engine& engine);
  static void unbind(otlak::Engine& engine);  // forgets the engine if it is the bound one
  static otlak::Engine* boundEngine() { return engine_; }

  // ---- the level change: every Reset value back to its default, every Feed value to penFeed ----
  static void resetForLevelChange(std::int32_t penFeed);

  // ---- per-pen reads (pen 1..4, from kPens in Pens.h; std::out_of_range for any other) ----
  static std::int32_t penFeed(int pen);  // feed the pen still needs (Hayvan1..4)
  static std::int32_t penMilk(int pen);  // milk waiting in the pen (Sut1..4)

  // ---- loading ----
  static void ensureLoaded();  // loads once per binding and store; every property access calls it
  static void reload();        // loads now: defaults, then the stored values in declaration order
  static bool loaded() { return loaded_; }

  // ---- iteration, in declaration order (load, dump, tests) ----
  template <class F>
  static void forEachProperty(F&& f);

  // ---- store writes (used by the properties) ----
  static void store(const char* key, std::int32_t value);
  static void store(const char* key, float value);

 private:
  static inline otlak::Engine* engine_ = nullptr;
  static inline bool loaded_ = false;
  // The store the values came from
  static inline const otlak::SettingsStore* loadedFrom_ = nullptr;
};

template <class F>
void GameData::forEachProperty(F&& f) {
#define OTLAK_GAME_DATA_VISIT(name, ...) f(name);
  OTLAK_GAME_DATA(OTLAK_GAME_DATA_VISIT)
#undef OTLAK_GAME_DATA_VISIT
}

template <class T>
SavedProperty<T>::operator T() const {
  GameData::ensureLoaded();
  return value_;
}

template <class T>
SavedProperty<T>& SavedProperty<T>::operator=(T value) {
  GameData::ensureLoaded();
  value_ = value;
  GameData::store(key_, value);
  return *this;
}

// Self-assignment stores the value again, as every assignment does.
template <class T>
// NOLINTNEXTLINE(bugprone-unhandled-self-assignment)
SavedProperty<T>& SavedProperty<T>::operator=(const SavedProperty& other) {
  return *this = static_cast<T>(other);
}
