// The farmer's zones through real trigger contacts: feeding one unit per physics step, milk
// pickup, selling, the upgrade page, the end of selling, the feed-grass pieces and the level
// change with its reset, saved at once.

#include <gtest/gtest.h>

#include "engine/physics/Rigidbody.h"
#include "engine/settings/SqliteSettingsStore.h"
#include "game/pool/KobbelManager.h"
#include "tests/game/player/PlayerTestSupport.h"

using namespace otlak;

namespace {

constexpr float kStep = 0.02f;  // one physics step per frame

// Zones far apart on the x axis; the farmer is teleported into one and stands still.
std::string zone(const std::string& name, const std::string& tag, float x) {
  return R"({"name": ")" + name + R"(", "tag": ")" + tag + R"(", "position": [)" +
         std::to_string(x) +
         R"(, 0, 0], "components": [{"type": "BoxCollider", "isTrigger": true, "size": [10, 10, 10]}]})";
}

class ZonesTest : public ::testing::Test, protected test::FarmerFixture {
 protected:
  ZonesTest() { loadFarm(); }

  void loadFarm() {
    loadLevel(farmer(R"("upgradePage": "/ui/upgrade", "slider": "/ui/slider",
                        "gidecekOt": "template:test_FeedPiece", "gidecekOtlar": [null, null, null, null],
                        "nextLevelArea": "/next")",
                     "[0, 0, -200]") +
              "," + camera() + "," + zone("feed1", "FeedArea1", 100) + "," +
              zone("feed2", "FeedArea2", 200) + "," + zone("sell", "SellArea", 300) + "," +
              zone("upgradeZone", "UpgradeArea", 400) + "," + zone("next", "NextArea", 500) + "," +
              zone("next2", "NextArea2", 600) + R"(,
      {"name": "milkbox", "position": [100, 3, 7]},
      {"name": "milkbox2", "position": [200, 3, 7]},
      {"name": "ui", "children": [{"name": "upgrade", "active": false}, {"name": "slider"}]},
      {"name": "KobbelPool", "components": [{"type": "KobbelPool", "templateSpawns": [
        {"name": "Milk", "template": "template:test_Milk", "preloadAmount": 10, "reparent": true}]}]})");
    steps(1);
  }
  void steps(int n) { fx->frames(n, kStep); }
  void standAt(float x) {
    fx->find("/farmer").transform().setPosition(Vec3(x, 0, 0));
    steps(1);  // the contact begins with the next physics step
  }
  void leave() {
    fx->find("/farmer").transform().setPosition(Vec3(0, 0, -200));
    steps(1);
  }
  std::vector<GameObject*> milkOut() {
    std::vector<GameObject*> out;
    for (const ObjectRef& m : fx->component<KobbelPool>("/KobbelPool").spawns.at("Milk"))
      if (m->activeSelf()) out.push_back(m.get());
    return out;
  }
};

TEST_F(ZonesTest, FeedingMovesOneUnitPerStepEvenBelowZero) {
  GameData::Otsayisi = 0.4f;
  GameData::Hayvan1 = 100;
  standAt(100);
  EXPECT_FLOAT_EQ(GameData::Otsayisi, 0.4f - 1.0f);
  EXPECT_EQ(GameData::Hayvan1, 99);
  EXPECT_EQ(PlayerController::hangiFeed, 1);
  EXPECT_TRUE(pc().invokeBasladi);
  steps(10);
  EXPECT_FLOAT_EQ(GameData::Otsayisi, 0.4f - 1.0f);  // nothing more once the bag is empty
  EXPECT_EQ(GameData::Hayvan1, 99);
  EXPECT_FALSE(pc().isInvoking("gidecekOtSpawn"));  // the empty bag stopped the pieces
  EXPECT_FALSE(pc().isInvoking("gidecekOtSpawn1"));
  EXPECT_TRUE(pc().invokeBasladi);
}

TEST_F(ZonesTest, FillingAPenStartsThePickupInTheSameStepAndStopsThePieces) {
  GameData::Otsayisi = 10.0f;
  GameData::Hayvan2 = 1;
  GameData::Sut2 = 0;
  standAt(200);
  EXPECT_EQ(GameData::Hayvan2, 0);
  EXPECT_FLOAT_EQ(GameData::Otsayisi, 9.0f);
  EXPECT_FLOAT_EQ(pc().timer, kStep);  // the milk pickup already counts
  EXPECT_EQ(PlayerController::hangiFeed, 2);
  // That frame's update saw pen 2 full with grass still in the bag: the pieces stop, and
  // invokeBasladi stays set so feeding does not restart during this visit.
  EXPECT_FALSE(pc().isInvoking("gidecekOtSpawn"));
  EXPECT_FALSE(pc().isInvoking("gidecekOtSpawn1"));
  EXPECT_TRUE(pc().invokeBasladi);
  steps(50);
  EXPECT_FLOAT_EQ(GameData::Otsayisi, 9.0f);
  EXPECT_NEAR(pc().timer, 51 * kStep, 1e-4f);  // no milk yet: it grows without bound
  EXPECT_TRUE(milkOut().empty());

  GameData::Sut2 = 1;  // the production tick
  steps(1);
  ASSERT_EQ(milkOut().size(), 1u);
  GameObject& bottle = *milkOut()[0];
  EXPECT_EQ(bottle.transform().position(), Vec3(200, 3, 7));
  EXPECT_NEAR(bottle.transform().eulerAngles().y, 120.0f, 1e-3f);
  EXPECT_EQ(pc().timer, 0.0f);
  EXPECT_FLOAT_EQ(GameData::Sutsayisi, 1.0f);
  EXPECT_EQ(GameData::Sut2, 0);
  EXPECT_EQ(pc().sutKolisi.get(), &fx->find("/milkbox2"));
}

TEST_F(ZonesTest, MilkIsCollectedOneBottleEveryPointFifteenSeconds) {
  GameData::Hayvan1 = 0;
  GameData::Sut1 = 3;
  standAt(100);
  steps(6);  // 7 steps: 0.14 s
  EXPECT_EQ(GameData::Sut1, 3);
  steps(1);  // 0.16 s
  EXPECT_EQ(GameData::Sut1, 2);
  steps(16);
  EXPECT_EQ(GameData::Sut1, 0);
  EXPECT_FLOAT_EQ(GameData::Sutsayisi, 3.0f);
  EXPECT_EQ(milkOut().size(), 3u);
}

TEST_F(ZonesTest, RunningThroughAFeedAreaFeedsAndCollectsNothing) {
  GameData::Otsayisi = 10.0f;
  GameData::Hayvan1 = 100;
  GameData::Hayvan2 = 0;
  GameData::Sut2 = 5;
  // Start the run left of the pen and drag right: 75 units a second through both pens.
  fx->find("/farmer").transform().setPosition(Vec3(80, 0, 0));
  down(540, 900);
  move(900, 900);
  steps(200);
  EXPECT_GT(fx->find("/farmer").transform().position().x, 210.0f);  // he went through both
  EXPECT_FLOAT_EQ(GameData::Otsayisi, 10.0f);
  EXPECT_EQ(GameData::Hayvan1, 100);
  EXPECT_EQ(GameData::Sut2, 5);
  EXPECT_TRUE(milkOut().empty());
}

TEST_F(ZonesTest, SellingThreeBottles) {
  GameData::Sutsayisi = 3.0f;
  GameData::Money = 10;
  GameData::Levelmoney = 2;
  GameData::Satilansut = 7;
  standAt(300);
  steps(6);
  EXPECT_EQ(GameData::Satilansut, 7);
  steps(1);
  EXPECT_EQ(GameData::Satilansut, 8);
  EXPECT_EQ(PlayerController::hangiFeed, 5);
  steps(40);
  EXPECT_EQ(GameData::Satilansut, 10);
  EXPECT_FLOAT_EQ(GameData::Sutsayisi, 0.0f);
  EXPECT_EQ(GameData::Money, 25);
  EXPECT_EQ(GameData::Levelmoney, 17);
  ASSERT_EQ(milkOut().size(), 3u);
  for (GameObject* b : milkOut())
    EXPECT_EQ(b->transform().position(), Vec3(300, 0, 0));  // at the farmer
  const float t = pc().timer;
  steps(5);
  EXPECT_NEAR(pc().timer, t + 5 * kStep, 1e-4f);  // nothing left to sell: it keeps growing
}

TEST_F(ZonesTest, LeavingTheSellAreaEndsSellingLaterAndKeepsTheTimer) {
  GameData::Sutsayisi = 1.0f;
  standAt(300);
  steps(10);
  ASSERT_EQ(PlayerController::hangiFeed, 5);
  const float t = pc().timer;
  leave();
  EXPECT_EQ(pc().timer, t);
  fx->seconds(2.4f, kStep);
  EXPECT_EQ(PlayerController::hangiFeed, 5);  // bottles in flight still go to the sell car
  fx->seconds(0.2f, kStep);
  EXPECT_EQ(PlayerController::hangiFeed, 0);
  EXPECT_EQ(pc().timer, t);
}

TEST_F(ZonesTest, LeavingAFeedAreaResetsTheVisit) {
  GameData::Otsayisi = 50.0f;
  GameData::Hayvan1 = 100;
  standAt(100);
  steps(5);
  ASSERT_TRUE(pc().isInvoking("gidecekOtSpawn"));
  pc().timer = 0.7f;
  leave();
  EXPECT_EQ(pc().timer, 0.0f);
  EXPECT_EQ(PlayerController::hangiFeed, 0);
  EXPECT_FALSE(pc().invokeBasladi);
  EXPECT_FALSE(pc().isInvoking("gidecekOtSpawn"));
  EXPECT_FALSE(pc().isInvoking("gidecekOtSpawn1"));
}

TEST_F(ZonesTest, FeedGrassPiecesAreClonedOnceThenRelaunched) {
  GameData::Otsayisi = 100.0f;
  GameData::Hayvan1 = 100;
  standAt(100);
  fx->seconds(0.12f, kStep);
  ASSERT_TRUE(pc().gidecekOtSpawnOldu);
  EXPECT_FALSE(pc().gidecekOtSpawnOldu1);
  const Vec3 launch = fx->find("/farmer").transform().position() + Vec3(0, 15, 5);
  for (int slot : {0, 1}) {
    ASSERT_TRUE(pc().gidecekOtlar[slot]) << slot;
    EXPECT_EQ(pc().gidecekOtlar[slot]->transform().position(), launch);
    GameObject& piece = pc().gidecekOtlar[slot]->transform().child(0)->gameObject();
    EXPECT_FALSE(piece.activeSelf());  // a fresh clone keeps the template's flag
    const float yaw = piece.transform().localEulerAngles().y;
    EXPECT_GE(yaw, 14.0f - 1e-3f);
    EXPECT_LE(yaw, 59.0f + 1e-3f);
  }
  fx->seconds(0.2f, kStep);
  ASSERT_TRUE(pc().gidecekOtSpawnOldu1);
  EXPECT_TRUE(pc().gidecekOtlar[2] && pc().gidecekOtlar[3]);
  GameObject* firstClone = pc().gidecekOtlar[0].get();

  GameObject& piece0 = pc().gidecekOtlar[0]->transform().child(0)->gameObject();
  piece0.transform().setPosition(Vec3(-50, 0, 0));
  fx->seconds(0.9f, kStep);                           // the next run of "gidecekOtSpawn"
  EXPECT_EQ(pc().gidecekOtlar[0].get(), firstClone);  // no new clones
  EXPECT_TRUE(piece0.activeSelf());
  const Vec3 p = piece0.transform().position();
  EXPECT_NEAR(glm::distance(p, fx->find("/farmer").transform().position() + Vec3(0, 15, 5)), 0.0f,
              1e-3f);
}

TEST_F(ZonesTest, UpgradePageOpensOncePerVisit) {
  GameObject& page = fx->find("/ui/upgrade");
  GameObject& slider = fx->find("/ui/slider");
  standAt(400);
  EXPECT_TRUE(page.activeSelf());
  EXPECT_FALSE(slider.activeSelf());
  pc().upgradeXButton();
  steps(10);
  EXPECT_FALSE(page.activeSelf());  // stays closed for the rest of the visit
  EXPECT_TRUE(slider.activeSelf());
  leave();
  EXPECT_FALSE(pc().upgradeAcik);
  standAt(400);
  EXPECT_TRUE(page.activeSelf());
  leave();
  EXPECT_FALSE(page.activeSelf());
  EXPECT_TRUE(slider.activeSelf());
}

// ---- the level change, on a real SQLite store ----

class LevelChangeTest : public ::testing::Test {
 protected:
  LevelChangeTest() {
    test::writeFile(farm.dir / "levels" / "level1.json", R"({"objects": [{"name": "one"}]})");
    test::writeFile(farm.dir / "levels" / "level2.json", R"({"objects": [{"name": "two"}]})");
  }
  // An engine on the SQLite file that commits only when asked, so a commit is visible.
  void open(int level) {
    SqliteSettingsDef def;
    def.commitInterval = 1e9;
    farm.engine().setSettings(SqliteSettingsStore::open(db.path() / "settings.db", storeLog, def));
    GameData::bind(farm.engine());
    GameData::Level = level;
    GameData::Money = 350;
    GameData::Cantalimit = 80;
    GameData::Cantafiyat = 160;
    GameData::Tirpanfiyat = 240;
    GameData::Tirpanpower = 110;
    GameData::Otsayisi = 12.5f;
    GameData::Sutsayisi = 4.0f;
    GameData::Satilansut = 100;
    GameData::Levelmoney = 500;
    GameData::Levelotsayisi = 3.5f;
    GameData::Hayvan1 = 0;
    GameData::Hayvan2 = 5;
    GameData::Hayvan3 = 0;
    GameData::Hayvan4 = 7;
    GameData::Sut1 = 9;
    GameData::Sut4 = 2;
    GameData::Mevcuttasksayisi = 1;
    GameData::Task1acildi = 1;
    GameData::Task2mevcut = 40;
    GameData::Odul3alindi = 1;
    farm.engine().settings().commit();
    SahneScripts::gerekliYem = 60;
    SahneScripts::taskPageAcikMi = true;
  }
  void enter(float x) {
    farm.fx->find("/farmer").transform().setPosition(Vec3(x, 0, 0));
    farm.fx->frames(1, kStep);
  }
  // What a fresh process would read from the file now.
  std::map<std::string, SettingsStore::Value, std::less<>> onDisk() {
    Log log;
    log.setEcho(false);
    return SqliteSettingsStore::open(db.path() / "settings.db", log)->snapshot();
  }
  static int asInt(const SettingsStore::Value& v) { return std::get<std::int32_t>(v); }
  static float asFloat(const SettingsStore::Value& v) { return std::get<float>(v); }

  void expectResetOnDisk(int level, int feed = 100) {
    auto disk = onDisk();
    EXPECT_EQ(asInt(disk.at("Level")), level);
    for (const char* k : {"Hayvan1", "Hayvan2", "Hayvan3", "Hayvan4"})
      EXPECT_EQ(asInt(disk.at(k)), feed) << k;
    for (const char* k : {"Otsayisi", "Sutsayisi", "Levelotsayisi"})
      EXPECT_EQ(asFloat(disk.at(k)), 0.0f) << k;
    for (const char* k : {"Satilansut", "Levelmoney", "Sut1", "Sut2", "Sut3", "Sut4", "Task1acildi",
                          "Task1mevcut", "Odul1alindi", "Task2acildi", "Task2mevcut", "Odul2alindi",
                          "Task3acildi", "Task3mevcut", "Odul3alindi"})
      EXPECT_EQ(asInt(disk.at(k)), 0) << k;
    EXPECT_EQ(asInt(disk.at("Mevcuttasksayisi")), 3);
    // Carried over.
    EXPECT_EQ(asInt(disk.at("Money")), 350);
    EXPECT_EQ(asInt(disk.at("Cantalimit")), 80);
    EXPECT_EQ(asInt(disk.at("Cantafiyat")), 160);
    EXPECT_EQ(asInt(disk.at("Tirpanfiyat")), 240);
    EXPECT_EQ(asInt(disk.at("Tirpanpower")), 110);
  }

  test::TempDir db;
  Log storeLog;
  struct Farm : test::FarmerFixture {
    Farm() {
      loadLevel(farmer("", "[0, 0, -200]") + "," + camera() + "," + zone("next", "NextArea", 500) +
                "," + zone("next2", "NextArea2", 600));
      fx->frames(1, kStep);
    }
  } farm;
};

TEST_F(LevelChangeTest, NextAreaInLevelOneSwitchesToLevelTwoWithTheReset) {
  storeLog.setEcho(false);
  open(1);
  enter(500);
  EXPECT_TRUE(PlayerController::levelGecteMi);
  EXPECT_FALSE(SahneScripts::taskPageAcikMi);
  EXPECT_EQ(SahneScripts::gerekliYem, 100);
  EXPECT_EQ(GameData::Level, 2);
  expectResetOnDisk(2);  // on disk before the switch, without waiting for the store's interval
  EXPECT_EQ(farm.engine().currentLevel(), "test");  // the load waits for the next frame
  farm.fx->frames(1, kStep);
  EXPECT_EQ(farm.engine().currentLevel(), "level2");
  EXPECT_EQ(GameData::Money, 350);
  EXPECT_EQ(GameData::Cantalimit, 80);
}

TEST_F(LevelChangeTest, NextAreaInLevelTwoResetsButLoadsNothing) {
  storeLog.setEcho(false);
  open(2);
  enter(500);
  // With the level not switched, gerekliYem keeps its value for the reset.
  expectResetOnDisk(2, 60);
  EXPECT_EQ(GameData::Hayvan1, 60);
  farm.fx->frames(3, kStep);
  EXPECT_EQ(farm.engine().currentLevel(), "test");
  EXPECT_TRUE(PlayerController::levelGecteMi);
}

TEST_F(LevelChangeTest, NextArea2InLevelTwoGoesBackToLevelOne) {
  storeLog.setEcho(false);
  open(2);
  enter(600);
  expectResetOnDisk(1);
  farm.fx->frames(1, kStep);
  EXPECT_EQ(farm.engine().currentLevel(), "level1");
}

}  // namespace
