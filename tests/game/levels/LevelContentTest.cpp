// Both farm levels load with a clean log and hold what the game relies on: the objects found by
// path and tag, their components, the pool items, the wired interface and the trough style.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/graphics/Camera.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"
#include "game/economy/SahneScripts.h"
#include "game/economy/Tasks.h"
#include "game/gathering/AgacKod.h"
#include "game/gathering/GrassKod.h"
#include "game/gathering/SacilanOt.h"
#include "game/pool/KobbelPool.h"
#include "support/TestSupport.h"

namespace otlak {
namespace {

struct Expected {
  std::string path;
  std::string tag;  // "" = any
  bool active = true;
  std::vector<std::string> components;  // registered type names the object carries
};

// What the Parts look up by path, tag or field, the same in both levels.
const std::vector<Expected> kCommon = {
    {"/farmer", "Player", true, {"Rigidbody", "BoxCollider", "Animator", "PlayerController"}},
    {"/farmer/sensor", "", true, {"OndekiCollider", "BoxCollider"}},
    {"/farmer/axeHit", "Balta", true, {"BaltaKod", "BoxCollider"}},
    {"/farmer/rodHit", "Balta", true, {"OltaKod", "BoxCollider", "ParticleEffect"}},
    {"/farmer/model/bag", "", true, {"MeshRenderer"}},
    {"/MainCamera", "MainCamera", true, {"Camera", "CameraFollow"}},
    {"/KobbelPool", "", true, {"KobbelPool"}},
    {"/KobbelManager", "", true, {"KobbelManager"}},
    {"/GameManager", "", true, {"SahneScripts", "Tasks", "Screenshot"}},
    {"/HUD", "", true, {"Canvas"}},
    {"/HUD/soldBar", "", true, {"Slider"}},
    {"/HUD/upgradePage", "", false, {}},
    {"/HUD/upgradePage/closeButton", "Button", true, {"Button"}},
    {"/HUD/upgradePage/bagRow/cantaUpgradeButton", "Button", true, {"Button"}},
    {"/HUD/upgradePage/scytheRow/tirpanUpgradeButton", "Button", true, {"Button"}},
    {"/HUD/topBar/tasksButton", "Button", true, {"Button"}},
    {"/HUD/taskPage", "", false, {}},
    {"/HUD/taskPage/getRewardButton", "Button", true, {"Button"}},
    {"/HUD/taskPage/closeButton", "Button", true, {"Button"}},
    {"/HUD/taskPageArka", "", false, {"Image"}},
    {"/HUD/completedText", "", false, {}},
    {"/pen1/feedArea", "FeedArea1", true, {"BoxCollider"}},
    {"/pen2/feedArea", "FeedArea2", true, {"BoxCollider"}},
    {"/pen3/feedArea", "FeedArea3", true, {"BoxCollider"}},
    {"/pen4/feedArea", "FeedArea4", true, {"BoxCollider"}},
    {"/milkbox", "", false, {}},
    {"/milkbox2", "", false, {}},
    {"/milkbox3", "", false, {}},
    {"/milkbox4", "", false, {}},
    {"/sepet", "", true, {}},
    {"/sepet2", "", true, {}},
    {"/sepet3", "", true, {}},
    {"/sepet4", "", true, {}},
    {"/upgradeArea", "UpgradeArea", true, {"BoxCollider"}},
    {"/sellArea", "SellArea", true, {"BoxCollider"}},
    {"/sellcar", "", true, {}},
    {"/Havuz", "Havuz", true, {"SphereCollider", "HavuzKod"}},
    {"/trees/tree1", "", true, {}},
    {"/trees/tree1/stage1", "Agac", true, {"AgacKod", "BoxCollider", "Animator"}},
    {"/trees/tree1/stage2", "Agac", false, {"AgacKod", "BoxCollider", "Animator"}},
    {"/trees/tree1/stump", "", false, {}},
    {"/fieldA/tuft1", "Agac", true, {"GrassKod", "BoxCollider", "Animator"}},
};

struct LevelCase {
  std::string level;
  std::string animal;   // "cow" or "pengu": the trough style
  std::string nextTag;  // the way out
  std::vector<Expected> own;
};
void PrintTo(const LevelCase& c, std::ostream* os) { *os << c.level; }

const std::vector<LevelCase> kLevels = {
    {"level1",
     "cow",
     "NextArea",
     {{"/pen1/cowRig", "", true, {"Animator"}},
      {"/pen1/cowRig/cow", "", true, {"MeshRenderer"}},
      {"/sepet", "", true, {"MeshRenderer"}}}},
    {"level2",
     "pengu",
     "NextArea2",
     {{"/pen1/penguRig", "", true, {"Animator"}},
      {"/pen1/penguRig/pengu", "", true, {"MeshRenderer"}},
      {"/Havuz2", "Havuz", true, {"SphereCollider", "HavuzKod"}}}},
};

class LevelContentTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(LevelContentTest, LoadsCleanlyWithEverythingThePartsLookFor) {
  const LevelCase& lc = GetParam();
  test::EngineFixture fx;
  fx.engine().loadLevelNow(lc.level);
  fx.frames(120);  // first frames, the preload's wake-ups and a few production ticks
  EXPECT_EQ(fx.engine().log().errorCount(), 0u)
      << ::testing::PrintToString(fx.engine().log().errors());

  std::vector<Expected> all = kCommon;
  all.insert(all.end(), lc.own.begin(), lc.own.end());
  all.push_back({"/nextArea", lc.nextTag, false, {"BoxCollider"}});
  for (const Expected& e : all) {
    SCOPED_TRACE(lc.level + " " + e.path);
    GameObject* o = fx.scene().find(e.path);
    ASSERT_NE(o, nullptr);
    if (!e.tag.empty()) {
      EXPECT_EQ(o->tag(), e.tag);
    }
    EXPECT_EQ(o->activeSelf(), e.active);
    for (const std::string& c : e.components) EXPECT_NE(o->getComponent(c), nullptr) << c;
  }

  // The farmer turns only by code; the next-level zone's box waits switched off.
  EXPECT_TRUE(fx.component<Rigidbody>("/farmer").freezeRotation);
  EXPECT_FALSE(fx.component<BoxCollider>("/nextArea").enabled());
  EXPECT_TRUE(fx.component<BoxCollider>("/farmer/axeHit").isTrigger);

  // The farmer's controller has the bools and looping states the Parts drive.
  const AnimatorController* farmer = fx.component<Animator>("/farmer").controllerAsset();
  ASSERT_NE(farmer, nullptr);
  for (const char* b : {"kosacakmi", "vuracakmi", "fishing"})
    EXPECT_GE(farmer->parameterIndex(b), 0) << b;
  for (const char* s : {"harvest", "fishing"}) {
    const int i = farmer->stateIndex(s);
    ASSERT_GE(i, 0) << s;
    EXPECT_TRUE(farmer->states[static_cast<std::size_t>(i)].loop) << s;
  }

  // The pool holds every item the game spawns, with enough for the bursts.
  const KobbelPool& pool = fx.component<KobbelPool>("/KobbelPool");
  for (auto [item, atLeast] : std::vector<std::pair<std::string, std::size_t>>{
           {"Ot", 8 * 12}, {"Short", 1}, {"Balik", 9 * 2}, {"Balik2", 7 * 2}, {"Milk", 8}}) {
    auto it = pool.spawns.find(item);
    ASSERT_NE(it, pool.spawns.end()) << item;
    EXPECT_GE(it->second.size(), atLeast) << item;
  }
  // A short tuft for every tall one: cutting them all and leaving the stubs never runs dry.
  EXPECT_GE(pool.spawns.at("Short").size(), fx.scene().findObjectsOfType<GrassKod>().size());

  // What a tree drops is a loose piece, whose box collider later becomes a trigger.
  const auto stages = fx.scene().findObjectsOfType<AgacKod>();
  ASSERT_FALSE(stages.empty());
  for (AgacKod* stage : stages) {
    GameObject& chip = fx.scene().instantiate(stage->agacpref, Vec3(0, -50, 0), kIdentityRotation);
    SCOPED_TRACE(stage->gameObject().path() + " drops " + chip.name());
    EXPECT_NE(chip.getComponent<SacilanOt>(), nullptr);
    EXPECT_NE(chip.getComponent<BoxCollider>(), nullptr);
    EXPECT_EQ(chip.getComponent<SphereCollider>(), nullptr);
    fx.scene().destroy(chip);
  }

  // Pens: the animal names pick the trough style; baskets hold nine bottles; eaters animate.
  const SahneScripts& hud = fx.component<SahneScripts>("/GameManager");
  for (const ObjectRef* animal : {&hud.hayvan1, &hud.hayvan2, &hud.hayvan3, &hud.hayvan4}) {
    ASSERT_TRUE(*animal);
    EXPECT_EQ((*animal)->name(), lc.animal);
  }
  for (const ObjectRef* basket :
       {&hud.arkaSepet1, &hud.arkaSepet2, &hud.arkaSepet3, &hud.arkaSepet4})
    EXPECT_GE((*basket)->transform().childCount(), 9u);
  if (lc.animal == "pengu") {
    for (const ObjectRef* trough : {&hud.sepet1, &hud.sepet2, &hud.sepet3, &hud.sepet4})
      EXPECT_GE((*trough)->transform().childCount(), 4u);
  }
  EXPECT_EQ(hud.sepet1->path(), "/sepet");
  EXPECT_EQ(hud.milkbox4->path(), "/milkbox4");
  EXPECT_GE(hud.slider->maxValue, 100.0f);
  EXPECT_EQ(hud.taskPage, fx.component<Tasks>("/GameManager").taskPage);

  // Every button is tagged for the steering's hit test and bound to a method, but for the
  // "turn your phone" panel, which only holds the finger off the farm.
  for (Button* b : fx.scene().findObjectsOfType<Button>()) {
    EXPECT_EQ(b->gameObject().tag(), "Button") << b->gameObject().path();
    if (b->gameObject().name() == fx.component<Canvas>("/HUD").noFitPanel) continue;
    EXPECT_TRUE(b->onClick.bound()) << b->gameObject().path();
  }
  EXPECT_NE(Camera::main(fx.scene()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Farms, LevelContentTest, ::testing::ValuesIn(kLevels),
                         [](const auto& info) { return info.param.level; });

}  // namespace
}  // namespace otlak
