// The hint's choice as a table of situations (the bag, the pens, what is near) -> the hint and its
// target; and the pointer at the screen's edge on the real level 1: with the sell car off screen
// in every direction round the farmer, the pointer shows, and it never covers one of the HUD's
// standing widgets (the counters, the sound and vibration toggles, the sold bar, the pens' row),
// in the portrait layout and in the wide one.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/hints/FirstRunHints.h"
#include "game/state/GameData.h"
#include "support/TestSupport.h"

namespace otlak {
namespace {

using Hint = FirstRunHints;
using Source = FirstRunHints::Source;
using Situation = FirstRunHints::Situation;

// Level 1's places, roughly: four pens in a row at the top, the car right, the shop left.
const Vec3 kPen[4] = {{-135, 0, 159}, {-45, 0, 159}, {45, 0, 159}, {135, 0, 159}};
const Vec3 kNearPond(100, 0, 95), kFarPond(35, 0, -110), kTree(30, 0, 60), kTuft(-30, 0, 70);

// A player on the first farm who has learned to steer, at `at` with an empty bag.
Situation fresh(Vec3 at = Vec3(0, 0, 70)) {
  Situation s;
  s.farmer = at;
  for (int i = 0; i < 4; ++i) s.pens[static_cast<std::size_t>(i)] = kPen[i];
  s.sell = Vec3(150, 0, 40);
  s.shop = Vec3(-150, 0, 40);
  s.learned[Hint::Drag] = true;
  s.sources = {{Source::Tuft, kTuft, 0.4f},
               {Source::Tuft, kTuft + Vec3(8, 0, 0), 0.4f},
               {Source::Tree, kTree, 2.4f},
               {Source::Pond, kNearPond, 24.0f},
               {Source::Pond, kFarPond, 24.0f}};
  return s;
}

struct ChoiceCase {
  std::string name;
  std::function<void(Situation&)> set;
  int hint;
  std::optional<Vec3> target;  // where it points; unchecked when empty
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class HintChoice : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(HintChoice, PointsWhereAGoodPlayerGoesNext) {
  Situation s = fresh();
  GetParam().set(s);
  const Hint::Choice c = Hint::choose(s);
  ASSERT_EQ(c.step, GetParam().hint)
      << (c.step >= 0 ? Hint::nameOf(static_cast<Hint::Step>(c.step)) : "none");
  if (GetParam().target) {
    EXPECT_NEAR(c.target.x, GetParam().target->x, 0.01f);
    EXPECT_NEAR(c.target.z, GetParam().target->z, 0.01f);
  }
}

const ChoiceCase kChoices[] = {
    {"BeforeTheFirstDragTheHand",
     [](Situation& s) { s.learned[Hint::Drag] = false; },
     Hint::Drag,
     {}},
    {"EmptyBagAPondWithFishNearBeatsGrassAndTrees", [](Situation&) {}, Hint::Gather, kNearPond},
    {"APondWithoutFishIsNoSource",
     [](Situation& s) {
       s.sources.erase(s.sources.begin() + 3, s.sources.end());  // both ponds closed
     },
     Hint::Gather, kTree},
    {"AFewUnitsKeepThePlayerGathering",
     [](Situation& s) {
       s.bag = 3.0f;
       s.farmer = kTuft + Vec3(0, 0, -12);
     },
     Hint::Gather,
     {}},
    {"AFullBagGoesToTheNearestHungryPen",
     [](Situation& s) {
       s.bag = 60.0f;
       s.farmer = Vec3(60, 0, 80);
     },
     Hint::Feed, kPen[2]},
    {"TheNearestHungryPenSkipsAFedOne",
     [](Situation& s) {
       s.bag = 60.0f;
       s.farmer = Vec3(60, 0, 80);
       s.feed[2] = 0;
     },
     Hint::Feed, kPen[3]},
    {"AStartedPenIsFinishedFirstOnceTheBagFillsIt",
     [](Situation& s) {
       s.bag = 40.0f;
       s.feed[0] = 40;
       s.farmer = Vec3(60, 0, 80);
     },
     Hint::Feed, kPen[0]},
    {"ShortOfWhatTheStartedPenNeedsGatherMore",
     [](Situation& s) {
       s.bag = 30.0f;
       s.feed[0] = 40;
     },
     Hint::Gather,
     {}},
    {"NothingLeftToGatherFeedsWhatThereIs",
     [](Situation& s) {
       s.bag = 5.0f;
       s.sources.clear();
     },
     Hint::Feed, kPen[1]},
    {"TheFirstBottleGoesToTheCar",
     [](Situation& s) {
       s.feed[1] = 0;
       s.carried = 1.0f;
     },
     Hint::Sell, Vec3(150, 0, 40)},
    {"TheFirstMilkIsCollectedAtOnce",
     [](Situation& s) {
       s.feed[1] = 0;
       s.milk[1] = 1;
     },
     Hint::Collect, kPen[1]},
    {"LaterMilkWaitsForABatchWhileAnotherPenNeedsFeed",
     [](Situation& s) {
       s.feed[1] = 0;
       s.milk[1] = 5;
       s.sold = 10;
       s.bag = 60.0f;
     },
     Hint::Feed,
     {}},
    {"ABatchOfMilkIsCollectedFromTheFullestPen",
     [](Situation& s) {
       s.feed[1] = s.feed[2] = 0;
       s.milk[1] = 21;
       s.milk[2] = 25;
       s.sold = 10;
     },
     Hint::Collect, kPen[2]},
    {"TheShopWaitsForTheMoneyTaskInLevelOne",
     [](Situation& s) {
       s.money = 100;
       s.moneyTask = 100;
     },
     Hint::Gather,
     {}},
    {"TheShopOnceABiggerBagIsWorthIt",
     [](Situation& s) {
       s.money = 160;
       s.moneyTask = 150;
     },
     Hint::Shop, Vec3(-150, 0, 40)},
    {"TheWayOutOnceItOpens",
     [](Situation& s) {
       s.wayOut = Vec3(0, 0, 214);
       s.carried = 3.0f;
     },
     Hint::WayOut, Vec3(0, 0, 214)},
    {"AfterTheFirstFarmALearnedHintWaitsForAnIdleFarmer",
     [](Situation& s) { s.learned.fill(true); },
     -1,
     {}},
    {"AReminderStaysWhileTheFarmerRunsToIt",
     [](Situation& s) {
       s.learned.fill(true);
       s.shown = Hint::Gather;
       s.farmer = Vec3(90, 0, 60);
     },
     Hint::Gather, kNearPond},
    {"AnIdleFarmerNextToGrassIsNudgedToTheNearestTuft",
     [](Situation& s) {
       s.learned.fill(true);
       s.idle = 1.6f;
       s.farmer = kTuft + Vec3(-10, 0, 0);
     },
     Hint::Nudge, kTuft},
    {"AnIdleFarmerFarFromGrassIsRemindedOfTheBestSource",
     [](Situation& s) {
       s.learned.fill(true);
       s.idle = 1.6f;
       s.farmer = Vec3(90, 0, 60);
     },
     Hint::Gather, kNearPond},
    {"AFullBagIsNeverNudgedToGrass",
     [](Situation& s) {
       s.learned.fill(true);
       s.idle = 2.0f;
       s.bag = 60.0f;
       s.farmer = kTuft + Vec3(-10, 0, 0);
     },
     Hint::Feed, kPen[1]},
};

INSTANTIATE_TEST_SUITE_P(FirstRunHints, HintChoice, ::testing::ValuesIn(kChoices), test::ByName{});

bool overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

struct EdgeCase {
  std::string name;
  Screen screen;
};

class EdgePointer : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EdgePointer, StaysClearOfTheStandingWidgets) {
  const Screen screen = GetParam().screen;
  test::EngineFixture fx;
  fx.engine().setOverlaysShown(true);
  fx.engine().input().setScreen(screen);
  fx.engine().settings().setInt("HintDrag", 1);  // past the hand: the pointing hints are due
  fx.engine().loadLevelNow("level1");
  fx.frames(3);
  GameData::Sutsayisi = 1.0f;  // milk carried: the pointer leads to the sell car

  const Canvas& canvas = fx.component<Canvas>("/HUD");
  std::vector<Rect> standing;
  // The sound switches open over the farm only on a tap of the settings button in the top bar.
  for (const char* path : {"/HUD/topBar", "/HUD/soldBar", "/HUD/pens"})
    standing.push_back(canvas.rectOf(fx.find(path), screen));
  const Vec3 car = fx.find("/sellArea").transform().position();
  GameObject& farmer = fx.find("/farmer");
  GameObject& edge = fx.find("/HUD/hints/edge");

  int shown = 0;
  for (int i = 0; i < 32; ++i) {
    // Two rings: up the screen the camera sees far, so the car must be farther to leave it.
    const float a = static_cast<float>(i % 16) * 2.0f * 3.14159265f / 16.0f;
    const float r = i < 16 ? 150.0f : 600.0f;
    farmer.transform().setPosition(Vec3(car.x, 0.0f, car.z) +
                                   r * Vec3(std::cos(a), 0.0f, std::sin(a)));
    fx.frames(90);  // the camera catches up
    if (!edge.activeInHierarchy()) continue;
    ++shown;
    const Rect at = edge.getComponent<Image>()->screenRect(screen);
    for (std::size_t w = 0; w < standing.size(); ++w)
      EXPECT_FALSE(overlap(at, standing[w]))
          << "the pointer at (" << at.x << ", " << at.y << ") covers standing widget " << w
          << " with the car " << r << " m away at " << i % 16 << "/16 of a turn";
  }
  EXPECT_GE(shown, 16) << "the car is off screen on most sides";
}

INSTANTIATE_TEST_SUITE_P(FirstRunHints, EdgePointer,
                         ::testing::Values(EdgeCase{"Portrait540x960", Screen{540, 960}},
                                           EdgeCase{"Wide1280x720", Screen{1280, 720}}),
                         test::ByName{});

}  // namespace
}  // namespace otlak
