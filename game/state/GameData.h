#pragma once
// The saved game state: 29 values that survive a restart, each behind a property named after its
// stored-settings key. Read and assign them by name:
//
//   GameData::Money = GameData::Money + 5;   // written to the settings store at once
//
// The whole state is loaded from the bound engine's settings store, in declaration order, just
// before the first read or assignment after GameData is bound to an engine (every Engine binds it
// when it is built, through an engine module), and again if the engine's store is replaced (the
// app swaps in the SQLite store after building the engine). A missing key gives the property's
// default; loading writes nothing. With no engine bound, values live in memory only.

#include <cstdint>
#include <type_traits>

#include "engine/scene/Component.h"
#include "game/state/SavedProperty.h"

namespace otlak {
class Engine;
class SettingsStore;
}  // namespace otlak

class GameData : public otlak::Behaviour {
 public:
  using Int = SavedProperty<std::int32_t>;
  using Float = SavedProperty<float>;

  // ---- backing statics (defaults; replaced by the stored values at load) ----
  static inline std::int32_t _level = 1;
  static inline std::int32_t _money = 0;
  static inline std::int32_t _levelmoney = 0;
  static inline float _otsayisi = 0.0f;
  static inline float _levelotsayisi = 0.0f;
  static inline float _sutsayisi = 0.0f;
  static inline std::int32_t _cantalimit = 60;
  static inline std::int32_t _hayvan1 = 100;
  static inline std::int32_t _hayvan2 = 100;
  static inline std::int32_t _hayvan3 = 100;
  static inline std::int32_t _hayvan4 = 100;
  static inline std::int32_t _cantafiyat = 60;
  static inline std::int32_t _tirpanfiyat = 140;
  static inline std::int32_t _tirpanpower = 100;
  static inline std::int32_t _sut1 = 0;
  static inline std::int32_t _sut2 = 0;
  static inline std::int32_t _sut3 = 0;
  static inline std::int32_t _sut4 = 0;
  static inline std::int32_t _satilansut = 0;
  static inline std::int32_t _mevcuttasksayisi = 3;
  static inline std::int32_t _task1mevcut = 0;
  static inline std::int32_t _task2mevcut = 0;
  static inline std::int32_t _task3mevcut = 0;
  static inline std::int32_t _odul1alindi = 0;
  static inline std::int32_t _odul2alindi = 0;
  static inline std::int32_t _odul3alindi = 0;
  static inline std::int32_t _task1acildi = 0;
  static inline std::int32_t _task2acildi = 0;
  static inline std::int32_t _task3acildi = 0;

  // ---- properties, in declaration (= load) order ----
  static inline Int Level{"Level", &_level, 1};                          // current level, 1 or 2
  static inline Int Money{"Money", &_money, 0};                          // the player's money
  static inline Int Levelmoney{"Levelmoney", &_levelmoney, 0};           // money from milk sold in this level
  static inline Float Otsayisi{"Otsayisi", &_otsayisi, 0.0f};            // grass units in the bag
  static inline Float Levelotsayisi{"Levelotsayisi", &_levelotsayisi, 0.0f};  // bag units fished in this level
  static inline Float Sutsayisi{"Sutsayisi", &_sutsayisi, 0.0f};         // milk bottles carried
  static inline Int Cantalimit{"Cantalimit", &_cantalimit, 60};          // bag capacity
  static inline Int Hayvan1{"Hayvan1", &_hayvan1, 100};                  // feed pen 1 still needs
  static inline Int Hayvan2{"Hayvan2", &_hayvan2, 100};                  // feed pen 2 still needs
  static inline Int Hayvan3{"Hayvan3", &_hayvan3, 100};                  // feed pen 3 still needs
  static inline Int Hayvan4{"Hayvan4", &_hayvan4, 100};                  // feed pen 4 still needs
  static inline Int Cantafiyat{"Cantafiyat", &_cantafiyat, 60};          // price of the next bag upgrade
  static inline Int Tirpanfiyat{"Tirpanfiyat", &_tirpanfiyat, 140};      // price of the next scythe upgrade
  static inline Int Tirpanpower{"Tirpanpower", &_tirpanpower, 100};      // scythe power (shown only)
  static inline Int Sut1{"Sut1", &_sut1, 0};                             // milk waiting in pen 1
  static inline Int Sut2{"Sut2", &_sut2, 0};                             // milk waiting in pen 2
  static inline Int Sut3{"Sut3", &_sut3, 0};                             // milk waiting in pen 3
  static inline Int Sut4{"Sut4", &_sut4, 0};                             // milk waiting in pen 4
  static inline Int Satilansut{"Satilansut", &_satilansut, 0};           // milk sold in this level
  static inline Int Mevcuttasksayisi{"Mevcuttasksayisi", &_mevcuttasksayisi, 3};  // tasks with unclaimed reward
  static inline Int Task1mevcut{"Task1mevcut", &_task1mevcut, 0};        // progress of task 1
  static inline Int Task2mevcut{"Task2mevcut", &_task2mevcut, 0};        // progress of task 2
  static inline Int Task3mevcut{"Task3mevcut", &_task3mevcut, 0};        // progress of task 3
  static inline Int Odul1alindi{"Odul1alindi", &_odul1alindi, 0};        // 1: reward of task 1 claimed
  static inline Int Odul2alindi{"Odul2alindi", &_odul2alindi, 0};        // 1: reward of task 2 claimed
  static inline Int Odul3alindi{"Odul3alindi", &_odul3alindi, 0};        // 1: reward of task 3 claimed
  static inline Int Task1acildi{"Task1acildi", &_task1acildi, 0};        // 1: completion of task 1 announced
  static inline Int Task2acildi{"Task2acildi", &_task2acildi, 0};        // 1: completion of task 2 announced
  static inline Int Task3acildi{"Task3acildi", &_task3acildi, 0};        // 1: completion of task 3 announced

  static constexpr int kPropertyCount = 29;

  // ---- binding (engine modules call these for every engine; tests may call them too) ----
  static void bind(otlak::Engine& engine);    // stores go to this engine's settings; the next use reloads
  static void unbind(otlak::Engine& engine);  // forgets the engine if it is the bound one
  static otlak::Engine* boundEngine() { return engine_; }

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
  static inline const otlak::SettingsStore* loadedFrom_ = nullptr;  // the store the values came from
};

template <class F>
void GameData::forEachProperty(F&& f) {
  f(Level); f(Money); f(Levelmoney); f(Otsayisi); f(Levelotsayisi); f(Sutsayisi); f(Cantalimit);
  f(Hayvan1); f(Hayvan2); f(Hayvan3); f(Hayvan4); f(Cantafiyat); f(Tirpanfiyat); f(Tirpanpower);
  f(Sut1); f(Sut2); f(Sut3); f(Sut4); f(Satilansut); f(Mevcuttasksayisi);
  f(Task1mevcut); f(Task2mevcut); f(Task3mevcut); f(Odul1alindi); f(Odul2alindi); f(Odul3alindi);
  f(Task1acildi); f(Task2acildi); f(Task3acildi);
}

template <class T>
SavedProperty<T>::operator T() const {
  GameData::ensureLoaded();
  return *backing_;
}

template <class T>
SavedProperty<T>& SavedProperty<T>::operator=(T value) {
  GameData::ensureLoaded();
  *backing_ = value;
  GameData::store(key_, value);
  return *this;
}

template <class T>
SavedProperty<T>& SavedProperty<T>::operator=(const SavedProperty& other) {
  return *this = static_cast<T>(other);
}
