#include "game/state/GameData.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <variant>

#include "game/state/GameStateTestSupport.h"
#include "support/TestSupport.h"

namespace {

using otlak::SettingsStore;
using otlak::test::EngineFixture;
using otlak::test::TempDir;

// Every property as a double, by key, in declaration order.
std::vector<std::pair<std::string, double>> allValues() {
  std::vector<std::pair<std::string, double>> out;
  GameData::forEachProperty([&out](const auto& p) { out.emplace_back(p.key(), static_cast<double>(p.value())); });
  return out;
}

TEST(GameData, FirstLaunchLoadsEveryDefaultAndWritesNothing) {
  EngineFixture fx;
  const std::vector<std::pair<std::string, double>> expected = {
      {"Level", 1},        {"Money", 0},        {"Levelmoney", 0},   {"Otsayisi", 0},     {"Levelotsayisi", 0},
      {"Sutsayisi", 0},    {"Cantalimit", 60},  {"Hayvan1", 100},    {"Hayvan2", 100},    {"Hayvan3", 100},
      {"Hayvan4", 100},    {"Cantafiyat", 60},  {"Tirpanfiyat", 140}, {"Tirpanpower", 100}, {"Sut1", 0},
      {"Sut2", 0},         {"Sut3", 0},         {"Sut4", 0},         {"Satilansut", 0},   {"Mevcuttasksayisi", 3},
      {"Task1mevcut", 0},  {"Task2mevcut", 0},  {"Task3mevcut", 0},  {"Odul1alindi", 0},  {"Odul2alindi", 0},
      {"Odul3alindi", 0},  {"Task1acildi", 0},  {"Task2acildi", 0},  {"Task3acildi", 0}};
  EXPECT_EQ(allValues(), expected);  // also pins the declaration order and the keys
  EXPECT_TRUE(fx.engine().settings().snapshot().empty());
}

TEST(GameData, DistinctValuesForAllPropertiesSurviveARestartWithTheirEntryTypes) {
  TempDir dir;
  {
    auto fx = otlak::test::sqliteEngine(dir.path());
    int n = 0;
    GameData::forEachProperty([&n](auto& p) {
      ++n;
      using T = std::remove_pointer_t<decltype(p.backing())>;
      if constexpr (std::is_same_v<T, float>)
        p = -0.25f * static_cast<float>(n) + 1000.5f;  // fractional, so a float survives as a float
      else
        p = 7000 + 13 * n;
    });
  }  // the engine commits at exit
  // A fresh process would start from the defaults; make that explicit before the restart.
  GameData::forEachProperty([](auto& p) { *p.backing() = p.defaultValue(); });

  auto fx = otlak::test::sqliteEngine(dir.path());
  int n = 0;
  GameData::forEachProperty([&n, &fx](const auto& p) {
    ++n;
    using T = std::remove_pointer_t<decltype(p.backing())>;
    const auto entry = fx->engine().settings().snapshot().at(p.key());
    if constexpr (std::is_same_v<T, float>) {
      EXPECT_EQ(p.value(), -0.25f * static_cast<float>(n) + 1000.5f) << p.key();
      EXPECT_TRUE(std::holds_alternative<float>(entry)) << p.key();
    } else {
      EXPECT_EQ(p.value(), 7000 + 13 * n) << p.key();
      EXPECT_TRUE(std::holds_alternative<std::int32_t>(entry)) << p.key();
    }
  });
  EXPECT_EQ(n, GameData::kPropertyCount);
}

TEST(GameData, AssignmentWritesAtOnceAsIntOrFloatEntry) {
  EngineFixture fx;
  const SettingsStore& s = fx.engine().settings();
  GameData::Otsayisi = 12.4f;
  GameData::Money = 65;
  GameData::Money = GameData::Money + 5;
  GameData::Otsayisi = GameData::Otsayisi - 13.0f;  // negatives are stored unchanged
  const auto snap = s.snapshot();
  ASSERT_TRUE(std::holds_alternative<float>(snap.at("Otsayisi")));
  EXPECT_FLOAT_EQ(std::get<float>(snap.at("Otsayisi")), 12.4f - 13.0f);
  ASSERT_TRUE(std::holds_alternative<std::int32_t>(snap.at("Money")));
  EXPECT_EQ(std::get<std::int32_t>(snap.at("Money")), 70);
  EXPECT_EQ(GameData::Money, 70);

  // An assignment that changes nothing is still written.
  EXPECT_FALSE(s.hasKey("Cantalimit"));
  const int unchanged = GameData::Cantalimit;
  GameData::Cantalimit = unchanged;
  EXPECT_EQ(s.getInt("Cantalimit", -1), 60);
  // Reading never touches the store.
  EXPECT_FALSE(s.hasKey("Tirpanfiyat"));
  EXPECT_EQ(GameData::Tirpanfiyat, 140);
  EXPECT_FALSE(s.hasKey("Tirpanfiyat"));
}

TEST(GameData, StoredValuesOverrideDefaultsAndAWrongEntryTypeLoadsTheDefault) {
  EngineFixture fx;
  auto& s = fx.engine().settings();
  s.setInt("Level", 3);
  s.setInt("Hayvan2", -4);
  s.setFloat("Sutsayisi", 2.5f);
  s.setFloat("Money", 99.0f);    // a float under an int key: not a Money entry
  s.setInt("Otsayisi", 7);       // an int under a float key: not an Otsayisi entry
  s.setInt("level", 2);          // keys are case-sensitive
  GameData::reload();
  EXPECT_EQ(GameData::Level, 3);
  EXPECT_EQ(GameData::Hayvan2, -4);
  EXPECT_EQ(GameData::Sutsayisi, 2.5f);
  EXPECT_EQ(GameData::Money, 0);
  EXPECT_EQ(GameData::Otsayisi, 0.0f);
}

TEST(GameData, LoadsOncePerEngineAndStoreAndReloadsOnRequest) {
  EngineFixture fx;
  GameData::Money = 40;
  // A later change behind GameData's back is not seen: the state was loaded once...
  fx.engine().settings().setInt("Money", 1);
  EXPECT_EQ(GameData::Money, 40);
  // ...until a reload is asked for.
  GameData::reload();
  EXPECT_EQ(GameData::Money, 1);

  // A store swapped in after the engine was built (as the app does) is the one loaded from.
  auto fresh = std::make_unique<otlak::MemorySettingsStore>();
  fresh->setInt("Cantalimit", 90);
  fx.engine().setSettings(std::move(fresh));
  EXPECT_EQ(GameData::Money, 0);
  EXPECT_EQ(GameData::Cantalimit, 90);

  // A new engine binds afresh: its own store decides.
  EngineFixture other;
  EXPECT_EQ(GameData::boundEngine(), &other.engine());
  EXPECT_EQ(GameData::Cantalimit, 60);
}

TEST(GameData, DumpSectionHoldsAll29ValuesByKey) {
  EngineFixture fx;
  GameData::Otsayisi = 3.5f;
  GameData::Task2acildi = 1;
  const nlohmann::json d = fx.engine().dump()["gameData"];
  ASSERT_EQ(d.size(), 29u);
  EXPECT_EQ(d["Otsayisi"], 3.5);
  EXPECT_EQ(d["Task2acildi"], 1);
  EXPECT_EQ(d["Tirpanfiyat"], 140);
  EXPECT_TRUE(d["Level"].is_number_integer());
  EXPECT_TRUE(d["Sutsayisi"].is_number_float());
}

}  // namespace
