// The pool registry behind its find-or-create singleton: created on demand, one entry per active
// pool by object name, the messages of the Part, and a fresh manager after a level change or a new
// engine.

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "game/pool/KobbelManager.h"
#include "support/TestSupport.h"

using namespace otlak;
using otlak::test::EngineFixture;

namespace {

// The %s is swapped in by poolObject() with a plain string replace, not by printf, so other
// percent signs in this text would need no escaping.
const char* kPoolObject =
    R"({"name": "%s", "components": [{"type": "KobbelPool", "templateSpawns": []}]})";

// Replaces the first "%s" only and inserts the name as it is, so a name with a quote or backslash
// would break the JSON. poolObject("Spare") yields an object named "Spare" with one KobbelPool
// that has no items.
std::string poolObject(const std::string& name) {
  std::string s = kPoolObject;
  s.replace(s.find("%s"), 2, name);
  return s;
}

// Adds up exact matches, each true comparison counting as 1. An entry with the text plus anything
// more is not counted, and the log level plays no part.
int countInfo(const Log& log, const std::string& text) {
  int n = 0;
  for (const auto& e : log.entries()) n += e.text == text;
  return n;
}

TEST(KobbelManagerTest, CreatedOnFirstRequestWithEveryActivePool) {
  EngineFixture fx;
  // "Hidden" is not switched off itself, only its parent "off" is. Its absence from the expected
  // keys shows that activity is judged through the hierarchy, not by the object's own flag.
  fx.load(R"({"objects": [)" + poolObject("KobbelPool") + "," + poolObject("Spare") +
          R"(, {"name": "off", "active": false, "children": [)" + poolObject("Hidden") + "]}]}");
  // Has to stay ahead of the first Instance() call, because that call is what puts the object into
  // the scene.
  EXPECT_EQ(fx.scene().find("/KobbelManager"), nullptr);
  KobbelManager& m = KobbelManager::Instance(fx.scene());
  GameObject* created = fx.scene().find("/KobbelManager");
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(&m.gameObject(), created);
  // Compares the whole vector, so it pins the order of the keys as well as their number.
  EXPECT_EQ(m.KobbelPools().keys(), (std::vector<std::string>{"KobbelPool", "Spare"}));
  EXPECT_EQ(&m.KobbelPools()["KobbelPool"], &fx.component<KobbelPool>("/KobbelPool"));
  EXPECT_EQ(&KobbelManager::Instance(fx.scene()), &m);  // cached from now on
  EXPECT_EQ(m.typeName(), "KobbelManager");
}

TEST(KobbelManagerTest, AuthoredManagerWithOnePoolHasExactlyThatEntry) {
  EngineFixture fx;
  fx.load(R"({"objects": [{"name": "mgr", "components": [{"type": "KobbelManager"}]}, )" +
          poolObject("KobbelPool") + "]}");
  KobbelManager& m = KobbelManager::Instance(fx.scene());
  EXPECT_EQ(&m, &fx.component<KobbelManager>("/mgr"));
  EXPECT_EQ(m.KobbelPools().size(), 1u);
  EXPECT_TRUE(m.KobbelPools().contains("KobbelPool"));
  EXPECT_TRUE(fx.engine().log().errors().empty());
}

TEST(KobbelManagerTest, WronglyNamedPoolFailsEveryGameRequest) {
  EngineFixture fx;
  fx.load(R"({"objects": [)" + poolObject("Pool") + "]}");
  KobbelManager& m = KobbelManager::Instance(fx.scene());
  EXPECT_EQ(m.KobbelPools().keys(), std::vector<std::string>{"Pool"});
  try {
    // Unlike std::map, this operator[] must throw for an absent name instead of inserting an
    // entry. FAIL() is reached only if the lookup returned, and the catch then checks that the
    // message quotes the name that was asked for.
    m.KobbelPools()["KobbelPool"];
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("\"KobbelPool\""), std::string::npos) << e.what();
  }
}

TEST(KobbelManagerTest, NoPoolLogsTheMessageOnceAtCreation) {
  EngineFixture fx;
  fx.load(R"({"objects": [{"name": "farmer"}]})");
  KobbelManager& m = KobbelManager::Instance(fx.scene());
  // A second request on the same scene: the count of 1 below would become 2 if the message were
  // logged per request.
  KobbelManager::Instance(fx.scene());
  EXPECT_EQ(countInfo(fx.engine().log(), "Couldn\u00B4t add spawn to the Dictionary"), 1);
  EXPECT_EQ(m.KobbelPools().size(), 0u);
  EXPECT_THROW(m.KobbelPools()["KobbelPool"], std::runtime_error);
}

TEST(KobbelManagerTest, SeveralManagersLogAnErrorAndTheFirstServes) {
  EngineFixture fx;
  fx.load(R"({"objects": [{"name": "a", "components": [{"type": "KobbelManager"}]},
                          {"name": "b", "components": [{"type": "KobbelManager"}]}, )" +
          poolObject("KobbelPool") + "]}");
  EXPECT_EQ(&KobbelManager::Instance(fx.scene()), &fx.component<KobbelManager>("/a"));
  KobbelManager::Instance(fx.scene());
  // ASSERT rather than EXPECT, because the next line reads errors()[0] and must not run on an
  // empty list.
  ASSERT_EQ(fx.engine().log().errors().size(), 1u);
  EXPECT_EQ(fx.engine().log().errors()[0], "There is more than one KobbelManager in the scene.");
}

TEST(KobbelManagerTest, DuplicatePoolNamesKeepTheFirstAndLogTheError) {
  EngineFixture fx;
  fx.load(R"({"objects": [{"name": "mgr", "components": [{"type": "KobbelManager"}]}, )" +
          poolObject("KobbelPool") + "," + poolObject("KobbelPool") + "]}");
  KobbelManager& m = KobbelManager::Instance(fx.scene());
  EXPECT_EQ(m.KobbelPools().size(), 1u);
  ASSERT_EQ(fx.engine().log().errors().size(), 1u);
  EXPECT_NE(fx.engine().log().errors()[0].find("already"), std::string::npos);
}

TEST(KobbelManagerTest, LevelChangeGivesTheNewLevelsManager) {
  EngineFixture fx;
  fx.load(R"({"objects": [)" + poolObject("KobbelPool") + "]}", "one");
  KobbelManager& first = KobbelManager::Instance(fx.scene());
  // Kept as an address for comparison only. The pool belongs to level "one", so nothing reads
  // through this pointer after the second load.
  KobbelPool* firstPool = &first.KobbelPools()["KobbelPool"];
  fx.load(R"({"objects": [)" + poolObject("KobbelPool") + "]}", "two");
  KobbelManager& second = KobbelManager::Instance(fx.scene());
  EXPECT_NE(&second.KobbelPools()["KobbelPool"], firstPool);
  EXPECT_EQ(&second.KobbelPools()["KobbelPool"], &fx.component<KobbelPool>("/KobbelPool"));
}

TEST(KobbelManagerTest, ANewEngineNeverSeesTheOldOnesManager) {
  // The fixture lives inside the loop body, so each run ends its engine before the next one
  // starts. A manager still remembered from run 0 would show up in run 1 as a foreign scene or a
  // foreign pool.
  for (int run = 0; run < 3; ++run) {
    EngineFixture fx;
    fx.load(R"({"objects": [)" + poolObject("KobbelPool") + "]}");
    KobbelManager& m = KobbelManager::Instance(fx.scene());
    EXPECT_EQ(&m.gameObject().scene(), &fx.scene());
    EXPECT_EQ(&m.KobbelPools()["KobbelPool"], &fx.component<KobbelPool>("/KobbelPool"));
  }
}

}  // namespace
