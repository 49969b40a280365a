/*
 * Exercises SahneScripts, the farm HUD script, by running real engine frames over a level built in
 * JSON. Each test puts numbers into the static GameData fields, advances the engine and reads back
 * labels, buttons, blend shapes, active flags or stored settings. The script refreshes the HUD
 * inside a frame, so a changed counter shows only after a further frames or seconds call.
 * Upgrades, milk ticks and the task page are also driven by calling the script's methods directly.
 * The last test runs two engines in turn over one data folder to see what survives a wipe of the
 * save.
 */
#include "game/economy/SahneScripts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/anim/Animator.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/state/GameData.h"
#include "game/state/GameStateTestSupport.h"
#include "support/TestSupport.h"

namespace {

using nlohmann::json;
using otlak::InputTimeline;
using otlak::Vec4;
using otlak::test::EngineFixture;
using otlak::test::TempDir;
using otlak::test::writeFile;

const Vec4 kRed{1, 0, 0, 1};
const Vec4 kWhite{1, 1, 1, 1};
// Has to equal the script's own value exactly, since the colours are compared with EXPECT_EQ and
// no tolerance.
const Vec4 kDoneGreen{40.0f / 255.0f, 192.0f / 255.0f, 0.0f, 1.0f};
// The same numbers as the colour in text(), so a label that still has this colour has not been
// recoloured by the script.
const Vec4 kEditorColour{0.2f, 0.3f, 0.4f, 1.0f};

json object(const std::string& name, json components = json::array(), json children = json::array(),
            bool active = true) {
  return {{"name", name},
          {"active", active},
          {"components", std::move(components)},
          {"children", std::move(children)}};
}
// The "-" and the colour are markers: a test that still reads them knows the script has not
// written to the label.
json text(const std::string& name) {
  return object(name,
                json::array({{{"type", "Text"}, {"text", "-"}, {"color", {0.2, 0.3, 0.4, 1.0}}}}));
}
json mesh() { return {{"type", "MeshRenderer"}, {"mesh", "box"}}; }
// The children start inactive, so one found active was switched on by the script. Indices start at
// 0 and become part of the name, which shown() relies on to find them again.
json stages(const std::string& prefix, int n) {
  json c = json::array();
  for (int i = 0; i < n; ++i)
    c.push_back(object(prefix + std::to_string(i), json::array(), json::array(), false));
  return c;
}

// A farm HUD with every reference SahneScripts needs; the first animal's name picks the trough
// style.
json hudLevel(const std::string& firstAnimal = "cow") {
  // These objects become children of "/hud", and their names double as the script's field names. A
  // name added here also has to go into the reference list below, or the field stays unset.
  json hud = json::array();
  for (const char* t :
       {"kupText", "moneyText", "sutText", "feedoran1", "feedoran2", "feedoran3", "feedoran4",
        "feedtext", "feedtext2", "feedtext3", "feedtext4", "sellText", "cantaFiyatText",
        "cantaLimitText", "tirpanFiyatText", "tirpanPowerText", "mecvutTaskSayisiText"})
    hud.push_back(text(t));
  for (const char* b : {"cantaUpgradeButton", "tirpanUpgradeButton"})
    hud.push_back(object(b, json::array({{{"type", "Button"}}})));
  hud.push_back(
      object("slider", json::array({{{"type", "Slider"}, {"minValue", 0}, {"maxValue", 100}}})));
  // The page, its completed label and the backdrop start switched off, so the task page test can
  // tell opening from the initial state.
  hud.push_back(object("taskPage", json::array(),
                       json::array({object("completedText", json::array(), json::array(), false)}),
                       false));
  hud.push_back(object("taskPageArka", json::array(), json::array(), false));

  json farm = json::array();
  farm.push_back(object("canta", json::array({mesh()})));
  // Collects the script's references as scene paths. It is copied into the "scripts" object after
  // the pen loop, so each field has to be set before that point.
  json s = {{"type", "SahneScripts"}};
  for (const char* t : {"kupText",
                        "moneyText",
                        "sutText",
                        "feedoran1",
                        "feedoran2",
                        "feedoran3",
                        "feedoran4",
                        "feedtext",
                        "feedtext2",
                        "feedtext3",
                        "feedtext4",
                        "sellText",
                        "cantaFiyatText",
                        "cantaLimitText",
                        "tirpanFiyatText",
                        "tirpanPowerText",
                        "mecvutTaskSayisiText",
                        "cantaUpgradeButton",
                        "tirpanUpgradeButton",
                        "slider",
                        "taskPage",
                        "taskPageArka"})
    s[t] = std::string("/hud/") + t;
  // This label sits inside the page and not directly under the HUD, so the loop above cannot build
  // its path.
  s["completedText"] = "/hud/taskPage/completedText";
  s["canta"] = "/canta";
  for (int n = 1; n <= 4; ++n) {
    const std::string k = std::to_string(n);
    // Only pen 1 takes the caller's name; the others are "animal2" to "animal4". The trough style
    // of pen 3 in the tests therefore follows from the name of the animal in pen 1.
    const std::string animal = n == 1 ? firstAnimal : "animal" + k;
    farm.push_back(object(animal, json::array({mesh()})));
    // The trough has both a mesh for the blend shape and four stage children, so a test can check
    // that one style is used and the other is left alone.
    farm.push_back(object("sepet" + k, json::array({mesh()}), stages("stage", 4)));
    farm.push_back(object("milkbox" + k, json::array(), json::array(), false));
    // The controller name refers to animators/eater.json, which the Hud constructor writes before
    // the engine is made.
    farm.push_back(
        object("inek" + k, json::array({{{"type", "Animator"}, {"controller", "eater"}}})));
    // Nine bottles, one for each full ten units of milk up to 90.
    farm.push_back(object("arkaSepet" + k, json::array(), stages("bottle", 9)));
    s["hayvan" + k] = "/" + animal;
    s["sepet" + k] = "/sepet" + k;
    s["milkbox" + k] = "/milkbox" + k;
    s["inek" + k] = "/inek" + k;
    s["arkaSepet" + k] = "/arkaSepet" + k;
  }
  farm.push_back(object("scripts", json::array({s})));
  json objects = json::array({object("hud", json::array({{{"type", "Canvas"}}}), hud)});
  for (auto& o : farm) objects.push_back(o);
  return {{"objects", objects}};
}

// Assets with the eater's animation controller.
class Hud : public ::testing::Test {
 protected:
  Hud() {
    // The asset files are written before the engine is created on that folder.
    writeFile(assets / "animators/eater.json", kEaterController);
    writeFile(assets / "levels/.keep", "");
    fx = makeFixture();
  }
  // Overwrites the assets folder of the definition passed in, so every engine made here reads the
  // controller written above.
  std::unique_ptr<EngineFixture> makeFixture(otlak::EngineDef def = {}) {
    def.assetsDir = assets.path();
    return std::make_unique<EngineFixture>(std::move(def));
  }
  void load(const std::string& firstAnimal = "cow") { fx->load(hudLevel(firstAnimal), "farm"); }
  SahneScripts& scripts() { return fx->component<SahneScripts>("/scripts"); }
  otlak::Text& label(const std::string& name) { return fx->component<otlak::Text>("/hud/" + name); }
  bool active(const std::string& path) { return fx->find(path).activeSelf(); }
  // Reads blend shape 0 only, on the 0 to 100 scale that the tests compare with the feed and bag
  // percentages.
  float weight(const std::string& path) {
    return fx->component<otlak::MeshRenderer>(path).blendShapeWeight(0);
  }
  void pressKey(otlak::Key key) {
    InputTimeline::Event e;
    e.frame = fx->engine().time().frameCount();
    e.kind = InputTimeline::Event::KeyPress;
    e.key = key;
    fx->timeline().add(e);
  }

  // Children of an object switched on, as a bitmask of child indices.
  int shown(const std::string& path, int children, const std::string& prefix) {
    int mask = 0;
    for (int i = 0; i < children; ++i)
      if (active(path + "/" + prefix + std::to_string(i))) mask |= 1 << i;
    return mask;
  }

  // "otye" is the flag the script raises on the eater; it leads from Idle to eat, and no
  // transition leads back.
  static constexpr const char* kEaterController =
      R"({"parameters": {"otye": false}, "states": [{"name": "Idle", "length": 1.0}, {"name": "eat", "length": 1.0}],
      "transitions": [{"from": "Idle", "to": "eat", "when": {"otye": true}}]})";
  TempDir assets;
  // Declared after the folder so that it is destroyed first: the engine is gone before its assets
  // are.
  std::unique_ptr<EngineFixture> fx;
};

TEST_F(Hud, BasketBottlesFollowTheMilkCountBothWays) {
  load();
  struct Case {
    int milk;
    int mask;
  };
  // Bottle i is on from 10 * (i + 1) milk. 9 gives none, 25 gives bottles 0 and 1, 89 gives eight
  // (0xff), and 90 gives all nine, to which 100 adds nothing. The falls from 25 to 15 and from 100
  // to 9 check that bottles are switched off again.
  const Case cases[] = {{0, 0},     {9, 0},      {10, 0b1},    {25, 0b11}, {15, 0b1},
                        {89, 0xff}, {90, 0x1ff}, {100, 0x1ff}, {9, 0}};
  for (const Case& c : cases) {
    GameData::Sut1 = c.milk;
    GameData::Sut2 = c.milk;
    GameData::Sut3 = c.milk;
    GameData::Sut4 = c.milk;
    fx->frames(1);
    for (int pen = 1; pen <= 4; ++pen)
      EXPECT_EQ(shown("/arkaSepet" + std::to_string(pen), 9, "bottle"), c.mask)
          << "milk " << c.milk << " pen " << pen;
  }
}

TEST_F(Hud, BagIsClampedToItsCapacityAndShownRedWhenFull) {
  load();
  struct Case {
    float bag;
    float after;
    const char* shown;
    Vec4 colour;
  };
  // The label drops the fraction towards zero, so 59.9 reads 59 and -0.5 reads 0, while the stored
  // amount keeps its fraction. Exactly 60 is already red although nothing is clamped; 60.5 is cut
  // to 60. There is no clamp at the lower end.
  for (const Case& c :
       {Case{59.9f, 59.9f, "59 / 60", kWhite}, Case{60.0f, 60.0f, "60 / 60", kRed},
        Case{60.5f, 60.0f, "60 / 60", kRed}, Case{-0.5f, -0.5f, "0 / 60", kWhite}}) {
    SCOPED_TRACE(c.bag);
    GameData::Otsayisi = c.bag;
    fx->frames(1);
    EXPECT_EQ(GameData::Otsayisi, c.after);
    EXPECT_EQ(fx->engine().settings().getFloat("Otsayisi", -1.0f), c.after);  // the clamp is stored
    EXPECT_EQ(label("kupText").text, c.shown);
    EXPECT_EQ(label("kupText").color, c.colour);
  }
}

TEST_F(Hud, UpgradeButtonsAreAvailableFromTheirPriceOn) {
  load();
  struct Case {
    int money;
    bool bag, scythe;
  };
  // Each price is tested one below and exactly at it: 60 for the bag and 140 for the scythe.
  // Having just the price is enough.
  for (const Case& c : {Case{59, false, false}, Case{60, true, false}, Case{139, true, false},
                        Case{140, true, true}}) {
    GameData::Money = c.money;
    fx->frames(1);
    EXPECT_EQ(fx->component<otlak::Button>("/hud/cantaUpgradeButton").interactable, c.bag)
        << c.money;
    EXPECT_EQ(fx->component<otlak::Button>("/hud/tirpanUpgradeButton").interactable, c.scythe)
        << c.money;
  }
}

TEST_F(Hud, CountersAndPricesAreShownAsPlainNumbers) {
  // Set before the level is loaded, so the first frame already has to show them.
  GameData::Mevcuttasksayisi = 2;
  GameData::Satilansut = 37;
  GameData::Sutsayisi = 3.0f;
  GameData::Money = 12345;
  load();
  fx->frames(1);
  EXPECT_EQ(label("mecvutTaskSayisiText").text, "2");
  EXPECT_EQ(label("sellText").text, "37/100");
  EXPECT_EQ(fx->component<otlak::Slider>("/hud/slider").value, 37.0f);
  EXPECT_EQ(label("sutText").text, "3");
  EXPECT_EQ(label("moneyText").text, "12345");
  EXPECT_EQ(label("cantaFiyatText").text, "60");
  EXPECT_EQ(label("tirpanFiyatText").text, "140");
  EXPECT_EQ(label("cantaLimitText").text, "Capacity 60");
  EXPECT_EQ(label("tirpanPowerText").text, "Power 100");
  // A whole amount is shown without a decimal point, but a fraction is kept.
  GameData::Sutsayisi = 2.5f;
  fx->frames(1);
  EXPECT_EQ(label("sutText").text, "2.5");
}

// Carried milk in the float's general form, written out in plain digits: never "1e+05".
TEST_F(Hud, CarriedMilkReadsInPlainDigitsAtEveryMagnitude) {
  // Seven significant digits are shown. 9999999 has exactly seven and stays as it is, while
  // 12345679 has eight and is rounded to 12345680, even though a float holds it exactly. 59.9
  // reads without the float's trailing error.
  const std::pair<float, const char*> cases[] = {
      {0.0f, "0"},           {59.9f, "59.9"},           {-1.0f, "-1"},
      {100000.0f, "100000"}, {1e6f, "1000000"},         {9999999.0f, "9999999"},
      {2e7f, "20000000"},    {12345679.0f, "12345680"}, {0.00001f, "0.00001"}};
  load();
  for (const auto& [carried, shown] : cases) {
    GameData::Sutsayisi = carried;
    fx->frames(1);
    EXPECT_EQ(label("sutText").text, shown) << carried;
  }
}

TEST_F(Hud, PensShowFeedProgressThenMilkWithCollectAndDoneGreen) {
  load();
  auto& eater = fx->component<otlak::Animator>("/inek2");
  // The feed counter runs down from 100 for an unfed animal to 0 for a full one, and the label
  // shows 100 minus the counter. At 100 the eater is still idle, and the animal's blend shape
  // equals the counter.
  GameData::Hayvan2 = 100;
  fx->frames(1);
  EXPECT_EQ(label("feedoran2").text, "0/100");
  EXPECT_FALSE(eater.getBool("otye"));
  EXPECT_EQ(weight("/animal2"), 100.0f);

  // One unit of feed is enough to start the eater. Colour, caption and milk box have to stay
  // untouched until the counter reaches 0.
  GameData::Hayvan2 = 99;
  fx->frames(1);
  EXPECT_EQ(label("feedoran2").text, "1/100");
  EXPECT_TRUE(eater.getBool("otye"));
  EXPECT_EQ(weight("/animal2"), 99.0f);
  EXPECT_EQ(label("feedoran2").color, kEditorColour);
  EXPECT_EQ(label("feedtext2").text, "-");
  EXPECT_FALSE(active("/milkbox2"));

  GameData::Hayvan2 = 0;
  // With the counter at 0 the same label switches from feed progress to the milk count, so 12
  // gives "12/100" and not "100/100".
  GameData::Sut2 = 12;
  fx->frames(1);
  EXPECT_EQ(label("feedoran2").text, "12/100");
  EXPECT_EQ(label("feedoran2").color, kDoneGreen);
  EXPECT_EQ(label("feedtext2").text, "COLLECT");
  EXPECT_TRUE(active("/milkbox2"));
  EXPECT_TRUE(scripts().hayvan2bitti);
  EXPECT_FALSE(scripts().hayvan1bitti);

  // The done state is one-way for this level: a refilled counter does not undo it.
  GameData::Hayvan2 = 100;
  // Only the number follows the counter back: 100 - 100 gives "0/100". Caption, colour, milk box,
  // eater flag and latch remain as they were.
  fx->frames(1);
  EXPECT_EQ(label("feedoran2").text, "0/100");
  EXPECT_EQ(label("feedtext2").text, "COLLECT");
  EXPECT_TRUE(active("/milkbox2"));
  EXPECT_EQ(label("feedoran2").color, kDoneGreen);
  EXPECT_TRUE(eater.getBool("otye"));
  EXPECT_TRUE(scripts().hayvan2bitti);
}

TEST_F(Hud, CowTroughsFillByBlendShapeAndPenguTroughsByStages) {
  load("cow");
  GameData::Hayvan3 = 30;
  fx->frames(1);
  // The trough fills as the counter falls: 100 - 30 = 70. Pen 1 is unfed and stays at 0.
  EXPECT_EQ(weight("/sepet3"), 70.0f);
  EXPECT_EQ(weight("/sepet1"), 0.0f);
  EXPECT_EQ(shown("/sepet3", 4, "stage"), 0);

  load("pengu");
  // feed counter -> stages shown so far (bitmask of children 0..3), fed down through the ranges
  struct Case {
    int feed;
    int mask;
  };
  // Stages come on from the last child to the first: child 3 from 75 down, child 2 from 50, child
  // 1 from 25 and child 0 only at 0. Each limit is tested on both sides, as with 76 and 75.
  for (const Case& c :
       {Case{100, 0}, Case{76, 0}, Case{75, 0b1000}, Case{51, 0b1000}, Case{50, 0b1100},
        Case{26, 0b1100}, Case{25, 0b1110}, Case{1, 0b1110}, Case{0, 0b1111}}) {
    GameData::Hayvan3 = c.feed;
    fx->frames(1);
    EXPECT_EQ(shown("/sepet3", 4, "stage"), c.mask) << "feed " << c.feed;
  }
  EXPECT_EQ(weight("/sepet3"), 0.0f);  // no blend shape in a "pengu" level

  load("sheep");  // neither style
  // Fully fed, where either style would show its strongest effect, so zeros here mean that neither
  // one ran.
  GameData::Hayvan3 = 0;
  fx->frames(1);
  EXPECT_EQ(weight("/sepet3"), 0.0f);
  EXPECT_EQ(shown("/sepet3", 4, "stage"), 0);
}

TEST_F(Hud, BagShapeFollowsTheFillOfThePreviousFrame) {
  GameData::Otsayisi = 30.0f;
  load();
  // 30 of 60 is 50 percent. The first frame applies the old value to the mesh and then computes
  // cantasayisi = 50; the second frame applies that 50. Swapping those two steps in the script
  // would fail the first check.
  fx->frames(1);
  EXPECT_EQ(weight("/canta"), 0.0f);
  EXPECT_FLOAT_EQ(scripts().cantasayisi, 50.0f);
  fx->frames(1);
  EXPECT_FLOAT_EQ(weight("/canta"), 50.0f);
}

TEST_F(Hud, UpgradesSpendThePriceAndRaiseLevelAndPrice) {
  load();
  SahneScripts& s = scripts();
  GameData::Money = 59;
  // 59 is one short of the price, so the call must leave money, capacity and price alone. The
  // handler checks this itself and does not rely on the button being disabled.
  s.cantaUpgrade();
  EXPECT_EQ(GameData::Cantalimit, 60);
  EXPECT_EQ(GameData::Money, 59);
  EXPECT_EQ(GameData::Cantafiyat, 60);

  GameData::Money = 220;
  struct Step {
    int limit, money, price;
  };
  // Each purchase adds 10 to the capacity and 100 to the price. 220 - 60 leaves 160, exactly the
  // next price, so the second one goes through and leaves 0; the third is refused at 260.
  for (const Step& st : {Step{70, 160, 160}, Step{80, 0, 260}, Step{80, 0, 260}}) {
    s.cantaUpgrade();
    EXPECT_EQ(GameData::Cantalimit, st.limit);
    EXPECT_EQ(GameData::Money, st.money);
    EXPECT_EQ(GameData::Cantafiyat, st.price);
  }

  GameData::Money = 139;
  s.tirpanUpgrade();
  EXPECT_EQ(GameData::Tirpanpower, 100);
  GameData::Money = 140;
  // Buttons call the handlers by their registered names.
  (*fx->engine().registry().find("SahneScripts")->method("tirpanUpgrade"))(s);
  // The scythe follows the same pattern: power 100 + 10, money 140 - 140, price 140 + 100.
  EXPECT_EQ(GameData::Tirpanpower, 110);
  EXPECT_EQ(GameData::Money, 0);
  EXPECT_EQ(GameData::Tirpanfiyat, 240);
  const auto& store = fx->engine().settings();
  // The -1 default would show up if a key had never been stored, so these checks prove that the
  // upgrades reached the settings and not just memory.
  EXPECT_EQ(store.getInt("Tirpanpower", -1), 110);
  EXPECT_EQ(store.getInt("Cantalimit", -1), 80);
  EXPECT_EQ(store.getInt("Money", -1), 0);
}

TEST_F(Hud, MilkIsProducedEveryThreeSecondsInLatchedPensUpToTheCap) {
  GameData::Hayvan1 = 0;
  // Two below the cap, so the second tick reaches 100 and the third has to be refused, while pens
  // 2 and 3 show that ticks still arrive.
  GameData::Sut1 = 98;
  GameData::Hayvan2 = 0;
  GameData::Hayvan3 = 0;
  GameData::Hayvan4 = 1;  // not fed yet
  load();
  // Before the first refresh no latch is set: a tick adds nothing even though the pens are fed.
  scripts().sutUret();
  EXPECT_EQ(GameData::Sut1, 98);
  EXPECT_EQ(GameData::Sut2, 0);

  // Start runs in the first frame (game time 0.02 s): ticks are due at 0.12 s, 3.12 s, 6.12 s.
  const float dt = 0.02f;
  // Three frames, to 0.06 s. The latches are set by now, so the zero comes from the tick not being
  // due yet.
  fx->seconds(0.06f, dt);
  EXPECT_EQ(GameData::Sut2, 0);
  fx->seconds(0.1f, dt);  // 0.16 s
  EXPECT_EQ(GameData::Sut1, 99);
  EXPECT_EQ(GameData::Sut2, 1);
  EXPECT_EQ(GameData::Sut3, 1);
  EXPECT_EQ(GameData::Sut4, 0);
  // Stops 0.04 s before the second tick, which pins the interval from below; the next step passes
  // it.
  fx->seconds(2.92f, dt);  // 3.08 s
  EXPECT_EQ(GameData::Sut2, 1);
  fx->seconds(0.08f, dt);  // 3.16 s
  EXPECT_EQ(GameData::Sut1, 100);
  EXPECT_EQ(GameData::Sut2, 2);
  fx->seconds(3.0f, dt);           // 6.16 s
  EXPECT_EQ(GameData::Sut1, 100);  // capped
  EXPECT_EQ(GameData::Sut2, 3);
  EXPECT_EQ(fx->engine().settings().getInt("Sut2", -1), 3);
  EXPECT_EQ(GameData::Sut4, 0);
}

TEST_F(Hud, TaskPageOpensWithItsBackdropLaterAndClosesEverything) {
  load();
  SahneScripts::taskPageAcikMi = true;  // left over from another level
  // The first frame clears the flag, which is static and so outlives the level that set it.
  fx->frames(1);
  EXPECT_FALSE(SahneScripts::taskPageAcikMi);

  SahneScripts& s = scripts();
  s.taskPageAc();
  EXPECT_TRUE(SahneScripts::taskPageAcikMi);
  EXPECT_TRUE(active("/hud/taskPage"));
  // At 0.3 s the backdrop is not due yet. The second press would bring its own call at 0.8 s but
  // must not postpone the first one.
  fx->seconds(0.3f, 0.02f);
  s.taskPageAc();  // a second press within 0.5 s
  EXPECT_FALSE(active("/hud/taskPageArka"));
  // 0.3 + 0.22 = 0.52 s, just past the first press's 0.5 s and well before the second's.
  fx->seconds(0.22f, 0.02f);
  EXPECT_TRUE(active("/hud/taskPageArka"));  // 0.5 s after the first press

  fx->find("/hud/taskPage/completedText").setActive(true);  // as the task tracker does
  s.taskPageKapat();
  EXPECT_FALSE(SahneScripts::taskPageAcikMi);
  EXPECT_FALSE(active("/hud/taskPage"));
  EXPECT_FALSE(active("/hud/taskPage/completedText"));
  EXPECT_FALSE(active("/hud/taskPageArka"));
  // Long enough to run past 0.8 s, when the second press's call would have switched the backdrop
  // on.
  fx->seconds(1.0f, 0.02f);  // the second press's delayed call was withdrawn by the close
  EXPECT_FALSE(active("/hud/taskPageArka"));

  // Closing right after opening: the backdrop does not appear over the closed page.
  s.taskPageAc();
  // Closes at 0.1 s with the backdrop call still pending; the wait after it goes well beyond 0.5
  // s.
  fx->seconds(0.1f, 0.02f);
  s.taskPageKapat();
  fx->seconds(1.0f, 0.02f);
  EXPECT_FALSE(active("/hud/taskPageArka"));
  EXPECT_FALSE(active("/hud/taskPage"));
}

TEST_F(Hud, SharedStaticsAreInTheDump) {
  load();
  SahneScripts::taskPageAcikMi = true;
  const json statics = fx->engine().dump()["statics"];
  EXPECT_EQ(statics["SahneScripts.gerekliYem"], 100);
  EXPECT_EQ(statics["SahneScripts.taskPageAcikMi"], true);
  // Put back by hand because a static keeps its value into the next test.
  SahneScripts::taskPageAcikMi = false;
}

TEST_F(Hud, AMissingReferenceIsAnErrorNamingTheFieldAndTheGameGoesOn) {
  json level = hudLevel();
  for (auto& o : level["objects"])
    if (o["name"] == "scripts") o["components"][0]["sutText"] = nullptr;
  // Loaded through the fixture directly because load() always builds the complete HUD.
  fx->load(level, "farm");
  fx->frames(2);
  EXPECT_TRUE(fx->engine().log().contains(
      "field \"sutText\" is not set or its target is gone (SahneScripts on "));
  // The task count is written before the carried milk in the refresh, so it appears even though
  // the missing label stops what follows. Moving it behind that step would break this check.
  EXPECT_EQ(label("mecvutTaskSayisiText").text, "3");  // the steps before it ran
}

TEST_F(Hud, DeleteWipesTheSaveAndTheNextLaunchStartsFromDefaults) {
  TempDir data;
  {
    otlak::EngineDef def;
    def.assetsDir = assets.path();
    // A separate engine that keeps its settings in the data folder. The block ends its life before
    // the second engine opens the same folder.
    auto game = otlak::test::sqliteEngine(data.path(), std::move(def));
    game->load(hudLevel(), "farm");
    GameData::Money = 500;
    GameData::Cantalimit = 90;
    GameData::Otsayisi = 40.0f;
    GameData::Level = 2;
    // Lets the level start and refresh once before the key is pressed, so the wipe has stored
    // values to remove.
    game->frames(1);
    InputTimeline::Event e;
    // Stamped with the current frame count, so the next frame is the one that sees the key.
    e.frame = game->engine().time().frameCount();
    e.kind = InputTimeline::Event::KeyPress;
    e.key = otlak::Key::Delete;
    game->timeline().add(e);
    game->frames(1);
    EXPECT_TRUE(game->engine().log().contains("Deleted"));
    // The bag goes from 40 to 0 at once, but the capacity of 90 and the money remain until the
    // next launch.
    EXPECT_EQ(game->component<otlak::Text>("/hud/kupText").text,
              "0 / 90");  // in memory the capacity stays
    EXPECT_EQ(GameData::Money, 500);
    GameData::Money = GameData::Money + 5;  // assigned again after the wipe: kept
  }
  otlak::EngineDef def;
  def.assetsDir = assets.path();
  auto next = otlak::test::sqliteEngine(data.path(), std::move(def));
  const auto snap = next->engine().settings().snapshot();
  // An exact count, so it also fails if the refresh writes some other value back to the settings
  // after the wipe.
  EXPECT_EQ(snap.size(), 2u);  // Otsayisi = 0 from the reset, Money from the later assignment
  EXPECT_EQ(GameData::Otsayisi, 0.0f);
  EXPECT_TRUE(next->engine().settings().hasKey("Otsayisi"));
  EXPECT_EQ(GameData::Money, 505);
  // Both were changed in the first game, to 90 and 2. Their keys are gone, so the new engine falls
  // back to the defaults and does not pick up what the statics held before.
  EXPECT_EQ(GameData::Cantalimit, 60);
  EXPECT_EQ(GameData::Level, 1);
}

}  // namespace
