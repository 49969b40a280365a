#include "game/state/GameData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <variant>

#include "game/economy/SahneScripts.h"
#include "game/state/GameStateTestSupport.h"
#include "game/state/Saturating.h"
#include "support/TestSupport.h"

namespace {

using otlak::SettingsStore;
using otlak::test::EngineFixture;
using otlak::test::TempDir;

// Every property as a double, by key, in declaration order.
std::vector<std::pair<std::string, double>> allValues() {
  std::vector<std::pair<std::string, double>> out;
  GameData::forEachProperty(
      [&out](const auto& p) { out.emplace_back(p.key(), static_cast<double>(p.value())); });
  return out;
}

TEST(GameData, FirstLaunchLoadsEveryDefaultAndWritesNothing) {
  EngineFixture fx;
  const std::vector<std::pair<std::string, double>> expected = {
      {"Level", 1},         {"Money", 0},         {"Levelmoney", 0},  {"Otsayisi", 0},
      {"Levelotsayisi", 0}, {"Sutsayisi", 0},     {"Cantalimit", 60}, {"Hayvan1", 100},
      {"Hayvan2", 100},     {"Hayvan3", 100},     {"Hayvan4", 100},   {"Cantafiyat", 60},
      {"Tirpanfiyat", 140}, {"Tirpanpower", 100}, {"Sut1", 0},        {"Sut2", 0},
      {"Sut3", 0},          {"Sut4", 0},          {"Satilansut", 0},  {"Mevcuttasksayisi", 3},
      {"Task1mevcut", 0},   {"Task2mevcut", 0},   {"Task3mevcut", 0}, {"Odul1alindi", 0},
      {"Odul2alindi", 0},   {"Odul3alindi", 0},   {"Task1acildi", 0}, {"Task2acildi", 0},
      {"Task3acildi", 0}};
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
  s.setFloat("Money", 99.0f);  // a float under an int key: not a Money entry
  s.setInt("Otsayisi", 7);     // an int under a float key: not an Otsayisi entry
  s.setInt("level", 2);        // keys are case-sensitive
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

// Hostile saves: what each loads as and what the log says, once, with the key. Values play could
// not produce (a non-finite bag, a capacity of 0, a negative price) and entries of the other
// numeric type load as the default; any other int, however large, loads as it stands.
TEST(GameData, HostileSavedValuesAreSanitisedOnceAtLoad) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  struct Case {
    const char* key;
    std::variant<std::int32_t, float> saved;
    double loaded;
    const char* logged;  // "" when nothing is said
  };
  const Case cases[] = {
      {"Otsayisi", -kInf, 0.0, "saved \"Otsayisi\" holds -inf, outside"},
      {"Sutsayisi", kInf, 0.0, "saved \"Sutsayisi\" holds inf"},
      {"Cantalimit", 0, 60.0,
       "saved \"Cantalimit\" holds 0, outside 1 .. 2147483647; using the default 60"},
      {"Cantafiyat", kMin, 60.0, "saved \"Cantafiyat\" holds -2147483648"},
      {"Tirpanfiyat", -1, 140.0, "saved \"Tirpanfiyat\" holds -1"},
      {"Money", 99.0f, 0.0,
       "saved \"Money\" is a float entry (99), not an int; using the default 0"},
      {"Otsayisi", 7, 0.0, "saved \"Otsayisi\" is an int entry (7), not a float"},
      {"Cantalimit", kMax, static_cast<double>(kMax), ""},
      {"Hayvan1", kMin, static_cast<double>(kMin), ""},
      {"Otsayisi", -0.5f, -0.5, ""},  // the bag may dip below 0 in play
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EngineFixture fx;
    auto& s = fx.engine().settings();
    if (const auto* i = std::get_if<std::int32_t>(&c.saved))
      s.setInt(c.key, *i);
    else
      s.setFloat(c.key, std::get<float>(c.saved));
    fx.engine().log().clear();
    GameData::reload();
    for (const auto& [key, value] : allValues())
      if (key == c.key) {
        EXPECT_EQ(value, c.loaded);
      }
    fx.frames(3);
    std::size_t lines = 0;
    for (const auto& e : fx.engine().log().errors()) lines += e.find(c.key) != std::string::npos;
    if (*c.logged) {
      EXPECT_TRUE(fx.engine().log().contains(c.logged));
      EXPECT_EQ(lines, 1u);
    } else {
      EXPECT_EQ(lines, 0u);
    }
    EXPECT_EQ(s.snapshot().size(), 1u) << "loading writes nothing back";
  }
}

// Counters stop at the ends of the int range instead of wrapping into the save.
TEST(GameData, UpgradesOnExtremeSavedCountersSaturate) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  EngineFixture fx;
  auto& s = fx.engine().settings();
  s.setInt("Money", kMax);
  s.setInt("Cantalimit", kMax - 5);
  s.setInt("Cantafiyat", kMax - 50);
  s.setInt("Tirpanpower", kMax);
  s.setInt("Tirpanfiyat", 10);
  GameData::reload();
  // On an object, as in a level: the handlers also sound and buzz through the engine.
  SahneScripts& scripts = fx.scene().createObject("GameManager").addComponent<SahneScripts>();
  scripts.cantaUpgrade();
  EXPECT_EQ(GameData::Cantalimit, kMax);
  EXPECT_EQ(GameData::Cantafiyat, kMax);
  EXPECT_EQ(GameData::Money, 50);
  EXPECT_EQ(s.getInt("Cantalimit", 0), kMax) << "the saved value is the saturated one";
  scripts.tirpanUpgrade();
  EXPECT_EQ(GameData::Tirpanpower, kMax);
  EXPECT_EQ(GameData::Money, 40);
  EXPECT_EQ(satAdd(std::numeric_limits<std::int32_t>::min(), -1),
            std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(satSub(100, std::numeric_limits<std::int32_t>::min()), kMax);
}
