// The named object pool: preload, lowest-free reuse, name splitting, re-parenting, the order of
// enable and placement, errors and delayed spawns, on the real engine and scene.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/level/LevelLoader.h"
#include "engine/level/Registry.h"
#include "game/pool/KobbelManager.h"
#include "game/pool/KobbelPool.h"
#include "support/TestSupport.h"

using namespace otlak;
using otlak::test::EngineFixture;
using otlak::test::TempDir;
using otlak::test::writeFile;

namespace {

// Records what a pooled member sees in its callbacks.
class test_PoolProbe : public Behaviour {
 public:
  // Never reset, so a test sees the totals since the component was created, preload included.
  int awakes = 0, enables = 0, disables = 0;
  // Starts at a value that no test expects, so a probe that was never enabled cannot pass for one
  // enabled at the origin.
  Vec3 positionAtEnable{-1.0f};
  bool parentedAtEnable = false;
  void awake() override { ++awakes; }
  // Samples the transform inside the callback, because Spawn() places and unparents the member
  // only afterwards. Read after Spawn() returned, both values would show the final state instead.
  void onEnable() override {
    ++enables;
    positionAtEnable = transform().position();
    parentedAtEnable = transform().parent() != nullptr;
  }
  void onDisable() override { ++disables; }
};

// Spawns `count` members of `item` in one scheduled call, counting the attempts.
class test_PoolBurst : public Behaviour {
 public:
  // Defaults that a level can override by the field names registered below.
  std::string item = "Ot";
  int count = 10;
  int attempts = 0;
  void burst() {
    for (int i = 0; i < count; ++i) {
      // Counted before the call, so a request that throws is included. With 8 members and a count
      // of 10, the ninth request raises this to 9 and its exception then leaves the loop.
      ++attempts;
      KobbelManager::Instance(scene()).KobbelPools()["KobbelPool"].Spawn(item, Vec3(1, 2, 3));
    }
  }
};

}  // namespace

// Listed in tests/game/SuiteModules.cpp.
void registerPoolTestComponents(otlak::Registry& registry) {
  // The probe types sit in an unnamed namespace, while this function has external linkage so that
  // another source file can call it. The strings are the names that the JSON in this file and
  // invoke("burst") look up, so both sides must change together.
  registry.add<test_PoolProbe>("test_PoolProbe");
  registry.add<test_PoolBurst>("test_PoolBurst")
      .field("item", &test_PoolBurst::item)
      .field("count", &test_PoolBurst::count)
      .method("burst", &test_PoolBurst::burst);
}

namespace {

class KobbelPoolTest : public ::testing::Test {
 protected:
  // Writes the templates first and then builds the engine on that directory. The two differ only
  // in the stored active flag, which decides whether a clone gets its creation callbacks during
  // preload or at its first spawn.
  KobbelPoolTest() {
    writeFile(dir / "templates" / "test_Probe.json",
              R"({"name": "Probe", "components": [{"type": "test_PoolProbe"}]})");
    writeFile(
        dir / "templates" / "test_ProbeOff.json",
        R"({"name": "ProbeOff", "active": false, "components": [{"type": "test_PoolProbe"}]})");
    EngineDef def;
    def.assetsDir = dir.path();
    fx = std::make_unique<EngineFixture>(std::move(def));
  }

  // A level whose pool "KobbelPool" holds the given items JSON.
  void loadPool(const std::string& items, const std::string& extra = "") {
    // The extra text lands inside the objects array right after the pool object, so when it is not
    // empty it must begin with a comma.
    fx->load(
        R"({"objects": [{"name": "KobbelPool", "components": [{"type": "KobbelPool", "templateSpawns": )" +
        items + "}]}" + extra + "]}");
  }
  KobbelPool& pool() { return fx->component<KobbelPool>("/KobbelPool"); }
  // Splits at the last underscore, so "Big_Ot_0" means index 0 of item "Big_Ot". An unknown item
  // throws from at(), but the index is not checked, so callers must name a member that was
  // preloaded.
  GameObject& member(const std::string& name) {
    return *pool().spawns.at(
        name.substr(0, name.rfind('_')))[std::stoul(name.substr(name.rfind('_') + 1))];
  }
  Engine& engine() { return fx->engine(); }

  // Declared before fx, and members are destroyed in reverse order, so the engine is gone before
  // its assets directory is.
  TempDir dir;
  std::unique_ptr<EngineFixture> fx;
};

TEST_F(KobbelPoolTest, PreloadClonesSwitchedOffUnderTheItemParentWithNumberedNames) {
  // Twelve members take the numbering into two digits, so the loop also pins that "Ot_10" follows
  // "Ot_9" and not "Ot_1".
  loadPool(R"([{"name": "Ot", "template": "template:test_Probe", "preloadAmount": 12},
               {"name": "None", "template": "template:test_Probe", "preloadAmount": 0},
               {"name": "Neg", "template": "template:test_Probe", "preloadAmount": -3}])");
  ASSERT_EQ(pool().spawns.at("Ot").size(), 12u);
  GameObject& parent = fx->find("/Ot");
  EXPECT_EQ(parent.transform().childCount(), 12);
  for (int i = 0; i < 12; ++i) {
    GameObject& m = *pool().spawns.at("Ot")[i];
    EXPECT_EQ(m.name(), "Ot_" + std::to_string(i));
    EXPECT_FALSE(m.activeSelf());
    EXPECT_EQ(m.transform().parent(), &parent.transform());
    EXPECT_EQ(m.transform().position(), Vec3(0.0f));
    // An active template's clone saw its creation and enable callbacks, then the switch-off.
    auto& probe = *m.getComponent<test_PoolProbe>();
    EXPECT_EQ(probe.awakes, 1);
    EXPECT_EQ(probe.enables, 1);
    EXPECT_EQ(probe.disables, 1);
  }
  EXPECT_EQ(pool().parents.size(), 3u);
  // Zero and negative amounts act alike: the item and its parent object exist, which makes three
  // parents in all, but there is no member to hand out and Spawn() throws.
  for (const char* empty : {"None", "Neg"}) {
    EXPECT_TRUE(pool().spawns.at(empty).empty());
    EXPECT_EQ(fx->find(std::string("/") + empty).transform().childCount(), 0);
    EXPECT_THROW(pool().Spawn(empty), std::runtime_error);
  }
}

TEST_F(KobbelPoolTest, TemplateStoredOffGetsItsCreationCallbacksAtFirstSpawn) {
  loadPool(R"([{"name": "Off", "template": "template:test_ProbeOff", "preloadAmount": 2}])");
  // Held across the spawn on purpose: Spawn() switches on the existing clone, so the counters of
  // this same component must move from 0 to 1.
  auto& probe = *member("Off_0").getComponent<test_PoolProbe>();
  EXPECT_EQ(probe.awakes, 0);
  pool().Spawn("Off");
  EXPECT_EQ(probe.awakes, 1);
  EXPECT_EQ(probe.enables, 1);
}

TEST_F(KobbelPoolTest, SpawnReusesTheLowestFreeMember) {
  loadPool(R"([{"name": "Ot", "template": "template:test_Probe", "preloadAmount": 4}])");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pool().Spawn("Ot").name(), "Ot_" + std::to_string(i));
  // Frees a member from the middle while 0, 2 and 3 are in use. The next spawn must search from
  // the bottom and find 1 again.
  pool().Despawn("Ot", member("Ot_1"));
  EXPECT_FALSE(member("Ot_1").activeSelf());
  EXPECT_EQ(pool().Spawn("Ot").name(), "Ot_1");
  // Switching a member off by hand returns it as well: the flag is the only record.
  member("Ot_2").setActive(false);
  EXPECT_EQ(pool().Spawn("Ot").name(), "Ot_2");
}

TEST_F(KobbelPoolTest, SpawnRunsEnableBeforePlacementAndLeavesARootObject) {
  loadPool(
      R"([{"name": "Ot", "template": "template:test_Probe", "preloadAmount": 2, "reparent": false}])");
  GameObject& a = pool().Spawn("Ot", Vec3(4, 5, 6), Vec3(0, 90, 0));
  auto& probe = *a.getComponent<test_PoolProbe>();
  EXPECT_EQ(probe.positionAtEnable, Vec3(0.0f));  // still where the preload cloned it
  EXPECT_TRUE(probe.parentedAtEnable);            // and still under its parent
  EXPECT_EQ(a.transform().parent(), nullptr);
  EXPECT_EQ(a.transform().position(), Vec3(4, 5, 6));
  EXPECT_NEAR(a.transform().eulerAngles().y, 90.0f, 1e-3f);

  // Returned without re-parenting: stays a root object where it was; the next spawn without a
  // position shows it there.
  pool().Despawn("Ot", a);
  EXPECT_EQ(a.transform().parent(), nullptr);
  GameObject& again = pool().Spawn("Ot");
  EXPECT_EQ(&again, &a);
  // The probe overwrites its sample at each enable. It now shows (4, 5, 6) because the despawn
  // left the member where it was and the enable again ran before any placement.
  EXPECT_EQ(probe.positionAtEnable, Vec3(4, 5, 6));
  EXPECT_EQ(again.transform().position(), Vec3(4, 5, 6));

  // Ot_0 is in use again after the spawn above, so the lowest free member is now Ot_1.
  GameObject& b = pool().Spawn("Ot", Vec3(7, 8, 9));
  EXPECT_EQ(b.name(), "Ot_1");
  EXPECT_EQ(b.transform().position(), Vec3(7, 8, 9));
}

TEST_F(KobbelPoolTest, DespawnWithReparentHangsTheMemberUnderItsParentKeepingItsPlacement) {
  loadPool(
      R"([{"name": "Big_Ot", "template": "template:test_Probe", "preloadAmount": 2, "reparent": true}])");
  GameObject& parent = fx->find("/Big_Ot");
  // Moves the parent away from the origin so that local and world positions differ. A member at
  // world (1, 2, 3) needs the local position (-99, 2, 3) under it; a despawn that kept the local
  // values instead would leave it at x = 101.
  parent.transform().setPosition(Vec3(100, 0, 0));
  GameObject& m = pool().Spawn("Big_Ot", Vec3(1, 2, 3));
  EXPECT_EQ(m.name(), "Big_Ot_0");  // an item name with "_" still splits at the last one
  pool().Despawn("Big_Ot", m);
  EXPECT_FALSE(m.activeSelf());
  EXPECT_EQ(m.transform().parent(), &parent.transform());
  const Vec3 p = m.transform().position();
  // Compared with a tolerance, because the world position is now worked out through the parent's
  // offset of 100.
  EXPECT_NEAR(p.x, 1.0f, 1e-4f);
  EXPECT_NEAR(p.y, 2.0f, 1e-4f);
  EXPECT_NEAR(p.z, 3.0f, 1e-4f);
  // Despawning a free member again: still off, still under the parent.
  pool().Despawn("Big_Ot", m);
  EXPECT_FALSE(m.activeSelf());
  EXPECT_EQ(m.transform().parent(), &parent.transform());
}

TEST_F(KobbelPoolTest, DespawnUnderAnotherItemChangesNothing) {
  // One item name is a prefix of the other and both have a member numbered 0. Matching "Balik2_0"
  // by prefix or by number alone would wrongly accept it as a member of "Balik".
  loadPool(
      R"([{"name": "Balik", "template": "template:test_Probe", "preloadAmount": 2, "reparent": true},
               {"name": "Balik2", "template": "template:test_Probe", "preloadAmount": 2, "reparent": true}])");
  GameObject& fish = pool().Spawn("Balik2", Vec3(3, 0, 0));
  pool().Despawn("Balik", fish);  // no member of "Balik" has that name
  EXPECT_TRUE(fish.activeSelf());
  // Both items re-parent on despawn, so a parent here would mean that the mismatched call had got
  // part of the way before giving up.
  EXPECT_EQ(fish.transform().parent(), nullptr);
  EXPECT_EQ(fish.transform().position(), Vec3(3, 0, 0));
  pool().Despawn("Balik2", fish);
  EXPECT_FALSE(fish.activeSelf());
  // An object that is no member at all is ignored too.
  GameObject& stranger = engine().scene().createObject("Stranger");
  pool().Despawn("Balik", stranger);
  EXPECT_TRUE(stranger.activeSelf());
}

TEST_F(KobbelPoolTest, UnknownItemsAndDestroyedMembersRaiseClearErrors) {
  loadPool(R"([{"name": "Ot", "template": "template:test_Probe", "preloadAmount": 2}])");
  try {
    pool().Spawn("Milk");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("no item \"Milk\""), std::string::npos) << e.what();
  }
  EXPECT_THROW(pool().Despawn("Milk", member("Ot_0")), std::runtime_error);

  // Ot_1 is still free, yet the next Spawn() must raise an error: the search meets the destroyed
  // Ot_0 first and does not step over it.
  engine().scene().destroy(member("Ot_0"));
  fx->frames(1);
  try {
    pool().Spawn("Ot");
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("destroyed"), std::string::npos) << e.what();
  }
}

TEST_F(KobbelPoolTest, ExhaustionMidBurstKeepsTheEarlierSpawnsAndAbandonsTheRest) {
  loadPool(R"([{"name": "Ot", "template": "template:test_Probe", "preloadAmount": 8}])",
           R"(, {"name": "caller", "components": [{"type": "test_PoolBurst", "count": 10}]})");
  auto& burst = fx->component<test_PoolBurst>("/caller");
  // Runs through the scheduler by the registered method name, so the exception ends up in the
  // engine's log and does not reach the test. The frame below is what makes the call happen.
  burst.invoke("burst", 0.0f);
  fx->frames(1);
  EXPECT_EQ(burst.attempts, 9);  // the tenth request is never made
  int active = 0;
  // The eight spawns made before the failing request are not rolled back when the exception leaves
  // the loop.
  for (const ObjectRef& m : pool().spawns.at("Ot")) active += m->activeSelf();
  EXPECT_EQ(active, 8);
  ASSERT_EQ(engine().log().errors().size(), 1u);
  EXPECT_NE(engine().log().errors()[0].find("no free member"), std::string::npos)
      << engine().log().errors()[0];
  EXPECT_NE(engine().log().errors()[0].find("burst"), std::string::npos);  // the callback is named
}

TEST_F(KobbelPoolTest, DuplicateItemStopsThePreloadWithTheMessage) {
  // The duplicate sits in the middle so that all three outcomes show: the item before it works,
  // the duplicate itself fails, and the item after it is never reached.
  loadPool(R"([{"name": "Ot", "template": "template:test_Probe", "preloadAmount": 2},
               {"name": "Ot", "template": "template:test_Probe", "preloadAmount": 3},
               {"name": "Milk", "template": "template:test_Probe", "preloadAmount": 2}])");
  bool found = false;
  for (const auto& e : engine().log().entries())
    if (e.text.rfind("There was error loading items to the pool ", 0) == 0) {
      found = true;
      // The failed preload is reported as information, not as an error, which is why the error
      // list below must be empty.
      EXPECT_EQ(e.level, LogLevel::Info);
      // Longer than the fixed prefix, so some reason must follow it.
      EXPECT_GT(e.text.size(), std::string("There was error loading items to the pool ").size());
    }
  EXPECT_TRUE(found);
  EXPECT_TRUE(engine().log().errors().empty());
  EXPECT_EQ(pool().spawns.at("Ot").size(), 2u);  // the first "Ot" is complete and usable
  EXPECT_EQ(pool().Spawn("Ot").name(), "Ot_0");
  EXPECT_THROW(pool().Spawn("Milk"), std::runtime_error);  // after the failing item: missing
  EXPECT_EQ(engine().scene().find("/Milk"), nullptr);
  // The failing item's parent and switched-off clones stay in the scene, owned by no item.
  int otParents = 0, strayClones = 0;
  for (Transform* r : engine().scene().rootTransforms())
    if (r->gameObject().name() == "Ot") {
      ++otParents;
      // Counts the switched-off children under both parents named "Ot". The spawned Ot_0 is
      // switched on, so it is not counted.
      for (Transform* c : r->children()) strayClones += !c->gameObject().activeSelf();
    }
  EXPECT_EQ(otParents, 2);
  EXPECT_EQ(strayClones,
            2 + 3 - 1);  // the usable item's two, minus the one spawned, plus three strays
}

TEST_F(KobbelPoolTest, MissingTemplateStopsThePreload) {
  // The order matters: "Empty" passes because an amount of 0 clones nothing, "Broken" needs a
  // template and stops the loop, and "Milk" is fine in itself but comes too late.
  loadPool(R"([{"name": "Ot", "template": "template:test_Probe", "preloadAmount": 1},
               {"name": "Empty", "preloadAmount": 0},
               {"name": "Broken", "preloadAmount": 2},
               {"name": "Milk", "template": "template:test_Probe", "preloadAmount": 1}])");
  EXPECT_TRUE(engine().log().contains("There was error loading items to the pool "));
  EXPECT_TRUE(pool().spawns.count("Empty"));  // no template is fine while nothing is cloned
  EXPECT_FALSE(pool().spawns.count("Broken"));
  EXPECT_FALSE(pool().spawns.count("Milk"));
}

TEST_F(KobbelPoolTest, DelayedSpawnWaitsGameTimeAndIsLostWithThePoolObject) {
  loadPool(R"([{"name": "TestCube", "template": "template:test_Probe", "preloadAmount": 3}])");
  pool().DelayedSpawn("TestCube", 5.0f, Vec3(1, 2, 0), Vec3(0, 0, 120));
  // The delayed request reserves nothing. This direct spawn takes member 0, and the delayed one
  // picks the lowest free member only when its wait is over, which is then member 1.
  EXPECT_EQ(pool().Spawn("TestCube").name(), "TestCube_0");  // the direct one now
  EXPECT_FALSE(member("TestCube_1").activeSelf());
  // The wait is 5 seconds of game time: 4.9 pass here, the 600 frames at time scale 0 add nothing,
  // and the last 0.2 bring it to 5.1. A wait counted in frames or unscaled time would end during
  // the pause.
  fx->seconds(4.9f);
  EXPECT_FALSE(member("TestCube_1").activeSelf());
  engine().time().setTimeScale(0.0f);  // the wait stands still
  fx->frames(600);
  EXPECT_FALSE(member("TestCube_1").activeSelf());
  engine().time().setTimeScale(1.0f);
  fx->seconds(0.2f);
  GameObject& late = member("TestCube_1");
  EXPECT_TRUE(late.activeSelf());
  EXPECT_EQ(late.transform().position(), Vec3(1, 2, 0));
  EXPECT_NEAR(late.transform().eulerAngles().z, 120.0f, 1e-3f);

  // Checked only when the wait ends: an unknown item is logged then, from the routine.
  pool().DelayedSpawn("Nope", 1.0f);
  EXPECT_TRUE(engine().log().errors().empty());
  fx->seconds(1.1f);
  ASSERT_EQ(engine().log().errors().size(), 1u);
  EXPECT_NE(engine().log().errors()[0].find("no item \"Nope\""), std::string::npos);

  pool().DelayedSpawn("TestCube", 1.0f);
  // Switching the pool object off drops the pending wait, and switching it on again does not bring
  // it back. The 1.5 seconds that follow are longer than the 1 second asked for.
  fx->find("/KobbelPool").setActive(false);
  fx->find("/KobbelPool").setActive(true);
  fx->seconds(1.5f);
  // Members 0 and 1 are in use, so this is the one the lost request would have taken.
  EXPECT_FALSE(member("TestCube_2").activeSelf());
}

// A pool whose items clone the pool itself must be refused by the loader, not recurse.
TEST(KobbelPoolCycles, CloneCyclesAndRunawayPoolsAreRefused) {
  TempDir assets;
  EngineDef def;
  def.assetsDir = assets.path();
  auto fx = std::make_unique<EngineFixture>(std::move(def));
  // Written after the engine was built, unlike in the fixture above, so the test relies on
  // templates being read when a level needs them.
  writeFile(assets / "templates/SelfPool.json",
            R"({"name": "sp", "components": [{"type": "KobbelPool",
    "templateSpawns": [{"name": "S", "template": "template:SelfPool", "preloadAmount": 2}]}]})");
  writeFile(assets / "templates/Cube.json", R"({"name": "cube"})");
  struct Case {
    const char* level;
    const char* logged;
  };
  // Four ways to run away: a pool that clones its own object, one that clones an ancestor, a
  // template whose pool clones that same template, and no cycle at all but a huge amount. The
  // chain in brackets reads from the pool through the item to what it clones.
  const Case cases[] = {
      {R"({"objects": [{"name": "p", "components": [{"type": "KobbelPool",
         "templateSpawns": [{"name": "S", "template": "/p", "preloadAmount": 1}]}]}]})",
       "item \"S\" clones /p, which holds the pool itself (/p -> S -> /p)"},
      {R"({"objects": [{"name": "p", "children": [{"name": "kid", "components": [{"type": "KobbelPool",
         "templateSpawns": [{"name": "S", "template": "/p", "preloadAmount": 1}]}]}]}]})",
       "(/p/kid -> S -> /p)"},
      {R"({"objects": [{"template": "SelfPool", "name": "x"}]})",
       "cloning what is being cloned (template:SelfPool -> template:SelfPool)"},
      {R"({"objects": [{"name": "pool", "components": [{"type": "KobbelPool",
         "templateSpawns": [{"name": "C", "template": "template:Cube", "preloadAmount": 2000000000}]}]}]})",
       "more than 20000 objects in the scene with this clone"},
  };
  for (const auto& c : cases) {
    fx->load(c.level);
    // One engine serves all cases. Each expected text is distinct, so a line left over from an
    // earlier case cannot satisfy a later one.
    EXPECT_TRUE(fx->engine().log().contains(c.logged)) << c.logged;
    // Checked for each case, since a refusal must also leave the scene within the limit: the
    // request for 2000000000 cubes has to stop there and not only log.
    EXPECT_LE(fx->scene().objectCount(), otlak::LevelLoader::kMaxObjects);
  }
}

}  // namespace
