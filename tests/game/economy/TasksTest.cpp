// The three tasks of a level: progress from the level's sources, frozen at the goal, the page
// opened once per task (also across a restart), every reached task claimed by one press, and
// nothing offered while PlayerController::levelGecteMi is set.

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/settings/SqliteSettingsStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/economy/SahneScripts.h"
#include "game/economy/Tasks.h"
#include "game/player/PlayerController.h"
#include "game/state/GameData.h"
#include "support/TestSupport.h"

using namespace otlak;
using otlak::test::EngineFixture;
using otlak::test::TempDir;

namespace {

const Vec4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};
// The same colour as t1 to t3 have in the level below, so it means "not recoloured yet".
const Vec4 kTaskEditorColour{0.2f, 0.2f, 0.2f, 1.0f};

// The task page wired to a Tasks component; goals 7, 8, 9 as the editor's (levels 1 and 2
// override).
const char* kTasksLevel = R"({"objects": [
  {"name": "tasks", "components": [{"type": "Tasks",
    "Task1Progress": "/ui/t1", "Task2Progress": "/ui/t2", "Task3Progress": "/ui/t3", "RewardText": "/ui/reward",
    "star1": "/ui/star1", "completed1": "/ui/completed1", "star2": "/ui/star2", "completed2": "/ui/completed2",
    "star3": "/ui/star3", "completed3": "/ui/completed3", "getRewardButton": "/ui/claim",
    "taskPage": "/ui/page", "completedText": "/ui/page/done", "taskPageArka": "/ui/arka",
    "task1gereken": 7, "task2gereken": 8, "task3gereken": 9}]},
  {"name": "ui", "components": [{"type": "Canvas"}], "children": [
    {"name": "t1", "components": [{"type": "Text", "color": [0.2, 0.2, 0.2, 1]}]},
    {"name": "t2", "components": [{"type": "Text", "color": [0.2, 0.2, 0.2, 1]}]},
    {"name": "t3", "components": [{"type": "Text", "color": [0.2, 0.2, 0.2, 1]}]},
    {"name": "reward", "components": [{"type": "Text"}]},
    {"name": "star1", "components": [{"type": "Image"}],
     "children": [{"name": "lit", "active": false}, {"name": "final", "active": false}]},
    {"name": "star2", "components": [{"type": "Image"}],
     "children": [{"name": "lit", "active": false}, {"name": "final", "active": false}]},
    {"name": "star3", "components": [{"type": "Image"}],
     "children": [{"name": "lit", "active": false}, {"name": "final", "active": false}]},
    {"name": "completed1", "active": false}, {"name": "completed2", "active": false},
    {"name": "completed3", "active": false},
    {"name": "claim", "tag": "Button", "components": [{"type": "Button", "interactable": false,
      "onClick": {"target": "/tasks", "component": "Tasks", "method": "GetReward"}}]},
    {"name": "page", "active": false, "children": [{"name": "done", "active": false}]},
    {"name": "arka", "active": false}]}]})";

// Both flags are statics outside the engine, so a new TaskPage does not clear them. Tests that
// build several pages call this before each one.
void resetStatics() {
  PlayerController::levelGecteMi = false;
  SahneScripts::taskPageAcikMi = false;
}

// One engine with the task level; `store` gives a real SQLite file for restarts.
class TaskPage {
 public:
  // The order matters. The SQLite store has to be in place before Level is assigned, so that the
  // assignment lands in it, and Level has to be set before the load because it picks the goals: 1,
  // 150 and 50 for level 1; 1, 250 and 250 for level 2; otherwise the editor's 7, 8 and 9. With an
  // empty path the fixture keeps its own store.
  explicit TaskPage(int level, const std::filesystem::path& store = {}) {
    EngineDef def;
    def.dataDir = store;
    fx = std::make_unique<EngineFixture>(std::move(def));
    if (!store.empty())
      fx->engine().setSettings(
          SqliteSettingsStore::open(store / "settings.db", fx->engine().log()));
    GameData::Level = level;
    fx->load(kTasksLevel);
  }
  Tasks& tasks() { return fx->component<Tasks>("/tasks"); }
  std::string text(const std::string& path) { return fx->component<Text>(path).text; }
  Vec4 colour(const std::string& path) { return fx->component<Text>(path).color; }
  bool on(const std::string& path) { return fx->find(path).activeSelf(); }
  // Looks at the Image component, not the object. A claimed star turns its own picture off but has
  // to stay active, since its child "final" is shown in its place.
  bool starImage(int n) { return fx->component<Image>("/ui/star" + std::to_string(n)).enabled(); }
  Button& claim() { return fx->component<Button>("/ui/claim"); }
  void frames(int n, float dt = 1.0f / 60.0f) { fx->frames(n, dt); }

  std::unique_ptr<EngineFixture> fx;
};

// Cleans up on both sides: before, against flags left by other tests, and after, so that none are
// passed on.
class TasksTest : public ::testing::Test {
 protected:
  TasksTest() { resetStatics(); }
  ~TasksTest() override { resetStatics(); }
};

struct LevelCase {
  const char* name;
  int level;
  // Runs once the page is loaded and before its first frame, because creating the engine sets the
  // counters anew.
  std::function<void()> set;
  const char* t1;
  const char* t2;
  const char* t3;
  bool reached1, reached2, reached3;
};

// A label shows whole progress, cut at the goal: 153 of 150 reads "150/150", and 249.9 reads
// "249/250" and is not yet reached. Task 1 counts a pen as fed when its Hayvan counter is 0, and
// one pen is enough. Several rows raise a counter that belongs to another level, to show that it
// is ignored.
TEST_F(TasksTest, ProgressComesFromEachLevelsSourcesAndShowsAtMostTheGoal) {
  const LevelCase cases[] = {
      {"level 1 fresh", 1, [] {}, "0/1", "0/150", "0/50", false, false, false},
      {"level 1 money 140", 1, [] { GameData::Money = 140; }, "0/1", "140/150", "0/50", false,
       false, false},
      {"level 1 money 153 shows the goal", 1, [] { GameData::Money = 153; }, "0/1", "150/150",
       "0/50", false, true, false},
      {"level 1 level money is not task 2's source", 1, [] { GameData::Levelmoney = 500; }, "0/1",
       "0/150", "0/50", false, false, false},
      {"level 1 sold milk", 1, [] { GameData::Satilansut = 37; }, "0/1", "0/150", "37/50", false,
       false, false},
      {"level 1 one pen fed", 1, [] { GameData::Hayvan3 = 0; }, "1/1", "0/150", "0/50", true, false,
       false},
      {"level 2 level money, not money", 2,
       [] {
         // Well over the goal of 250, so reading the wrong counter would finish task 2 at once.
         GameData::Money = 999;
         GameData::Levelmoney = 240;
       },
       "0/1", "240/250", "0/250", false, false, false},
      {"level 2 fishing 249.9 is still in progress", 2, [] { GameData::Levelotsayisi = 249.9f; },
       "0/1", "0/250", "249/250", false, false, false},
      {"level 2 fishing 250", 2, [] { GameData::Levelotsayisi = 250.0f; }, "0/1", "0/250",
       "250/250", false, false, true},
      {"level 2 sold milk is not task 3's source", 2, [] { GameData::Satilansut = 60; }, "0/1",
       "0/250", "0/250", false, false, false},
      {"level 2 one pen fed", 2, [] { GameData::Hayvan1 = 0; }, "1/1", "0/250", "0/250", true,
       false, false},
      {"other level: editor goals, no sources", 3,
       [] {
         // Money and a fed pen would complete tasks 1 and 2 in level 1. Here no source is read, so
         // those two stay at 0, while the progress written straight into Task3mevcut is compared
         // with the editor's goal of 9.
         GameData::Money = 500;
         GameData::Hayvan1 = 0;
         GameData::Task3mevcut = 9;
       },
       "0/7", "0/8", "9/9", false, false, true},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.name);
    resetStatics();
    // A new engine for each row, so one row's counters do not leak into the next.
    TaskPage page(c.level);
    c.set();
    page.frames(1);
    EXPECT_EQ(page.text("/ui/t1"), c.t1);
    EXPECT_EQ(page.text("/ui/t2"), c.t2);
    EXPECT_EQ(page.text("/ui/t3"), c.t3);
    const bool reached[] = {c.reached1, c.reached2, c.reached3};
    for (int n = 1; n <= 3; ++n) {
      const std::string label = "/ui/t" + std::to_string(n);
      EXPECT_EQ(page.colour(label), reached[n - 1] ? kGreen : kTaskEditorColour) << label;
      EXPECT_EQ(page.on("/ui/star" + std::to_string(n) + "/lit"), reached[n - 1]) << n;
    }
    // One reached task is enough to enable the claim button and open the page.
    const bool any = c.reached1 || c.reached2 || c.reached3;
    EXPECT_EQ(page.claim().interactable, any);
    EXPECT_EQ(page.on("/ui/page"), any);
    EXPECT_TRUE(page.fx->engine().log().errors().empty());
  }
}

TEST_F(TasksTest, ProgressFollowsItsSourceUntilTheGoalThenFreezes) {
  TaskPage page(1);
  GameData::Money = 140;
  page.frames(1);
  EXPECT_EQ(page.text("/ui/t2"), "140/150");
  // Before the goal, progress may fall again: it copies the source and does not keep the highest
  // value.
  GameData::Money = 80;  // a bag upgrade bought for 60
  page.frames(1);
  EXPECT_EQ(page.text("/ui/t2"), "80/150");
  GameData::Money = 149;
  page.frames(1);
  EXPECT_EQ(page.text("/ui/t2"), "149/150");
  EXPECT_EQ(page.colour("/ui/t2"), kTaskEditorColour);
  EXPECT_FALSE(page.on("/ui/page"));

  GameData::Money = 150;
  page.frames(1);
  EXPECT_EQ(page.text("/ui/t2"), "150/150");
  EXPECT_EQ(page.colour("/ui/t2"), kGreen);
  EXPECT_TRUE(page.on("/ui/star2/lit"));
  EXPECT_TRUE(page.claim().interactable);
  EXPECT_TRUE(page.on("/ui/page"));
  EXPECT_TRUE(page.on("/ui/page/done"));
  EXPECT_TRUE(SahneScripts::taskPageAcikMi);
  // Records that the page has been opened for this task. It is a saved counter, unlike
  // taskPageAcikMi, so it still holds after a restart.
  EXPECT_EQ(GameData::Task2acildi, 1);

  GameData::Money = 10;  // spending after the goal leaves the task done
  page.frames(1);
  EXPECT_EQ(page.text("/ui/t2"), "150/150");
  EXPECT_EQ(GameData::Task2mevcut, 150);
}

struct BackdropCase {
  const char* name;
  std::function<void()> reach;
  // Seconds from the opening of the page to its backdrop; task 1 waits longer than the other two.
  float delay;
};

TEST_F(TasksTest, TheFirstReachOpensThePageOnceAndTheBackdropFollowsAfterItsDelay) {
  const BackdropCase cases[] = {
      {"task 1: a pen fed", [] { GameData::Hayvan4 = 0; }, 1.5f},
      {"task 2: money", [] { GameData::Money = 150; }, 0.8f},
      {"task 3: milk sold", [] { GameData::Satilansut = 50; }, 0.8f},
  };
  for (const BackdropCase& c : cases) {
    SCOPED_TRACE(c.name);
    resetStatics();
    TaskPage page(1);
    // One frame with nothing reached, so that the goal is met during play and not at the start.
    page.frames(1);
    c.reach();
    page.frames(1, 0.01f);
    EXPECT_TRUE(page.on("/ui/page"));
    EXPECT_TRUE(page.on("/ui/page/done"));
    // The two waits bracket the due time: for 0.8 s the backdrop is off at 0.75 s and on by 0.85
    // s; for 1.5 s the checks fall at 1.45 s and 1.55 s.
    page.fx->seconds(c.delay - 0.05f, 0.01f);
    EXPECT_FALSE(page.on("/ui/arka"));
    page.fx->seconds(0.1f, 0.01f);
    EXPECT_TRUE(page.on("/ui/arka"));

    // Closed by the player (as the page's close button does): it stays closed.
    SahneScripts::taskPageAcikMi = false;
    page.fx->find("/ui/page").setActive(false);
    page.fx->find("/ui/arka").setActive(false);
    // 120 frames of 1/60 s are 2 s, longer than both delays, so a late reopening or backdrop would
    // show up here.
    page.frames(120);
    EXPECT_FALSE(page.on("/ui/page"));
    EXPECT_FALSE(page.on("/ui/arka"));
    EXPECT_FALSE(SahneScripts::taskPageAcikMi);
    // Closing the page does not give up the reward; the task is still there to be claimed.
    EXPECT_TRUE(page.claim().interactable);
  }
}

TEST_F(TasksTest, APageClosedBeforeItsBackdropIsDueGetsNoBackdrop) {
  TaskPage page(1);
  GameData::Money = 150;
  page.frames(1);
  ASSERT_TRUE(page.on("/ui/page"));
  // The page is switched off directly and taskPageKapat is not called, so nothing here withdraws
  // the pending backdrop. It must stay off because the page is closed when it comes due.
  page.fx->find("/ui/page").setActive(false);  // closed 1/60 s after it opened
  SahneScripts::taskPageAcikMi = false;
  // Runs past the 0.8 s delay of task 2.
  page.fx->seconds(1.0f);
  EXPECT_FALSE(page.on("/ui/arka"));
}

TEST_F(TasksTest, OnePressClaimsEveryReachedTask) {
  TaskPage page(1);
  GameData::Money = 150;
  GameData::Satilansut = 50;
  page.frames(2);
  // Two reached tasks at 100 each. The claim then gives 150 + 200 = 350 coins and lowers the count
  // of open tasks from 3 to 1.
  EXPECT_EQ(page.text("/ui/reward"), "200");
  EXPECT_EQ(page.tasks().toplamRewardMiktari, 200);

  page.claim().click();
  EXPECT_EQ(GameData::Money, 350);
  EXPECT_EQ(GameData::Mevcuttasksayisi, 1);
  EXPECT_FALSE(page.claim().interactable);
  // A claimed task swaps its marks: the star's picture and "lit" go off, "final" and the completed
  // sign come on.
  for (int n : {2, 3}) {
    const std::string star = "/ui/star" + std::to_string(n);
    EXPECT_TRUE(page.on("/ui/completed" + std::to_string(n))) << n;
    EXPECT_FALSE(page.starImage(n)) << n;
    EXPECT_FALSE(page.on(star + "/lit")) << n;
    EXPECT_TRUE(page.on(star + "/final")) << n;
  }
  EXPECT_EQ(GameData::Odul2alindi, 1);
  EXPECT_EQ(GameData::Odul3alindi, 1);
  // Task 1 was not reached, so the same press must leave its flag and its star as they were.
  EXPECT_EQ(GameData::Odul1alindi, 0);
  EXPECT_FALSE(page.on("/ui/completed1"));
  EXPECT_TRUE(page.starImage(1));

  page.frames(1);
  // The goals of tasks 2 and 3 are still met in this frame, so it is the claimed flags that keep
  // them from being offered again.
  EXPECT_EQ(page.text("/ui/reward"), "0");
  EXPECT_FALSE(page.claim().interactable);  // nothing is offered again
  EXPECT_FALSE(page.on("/ui/star2/lit"));

  page.claim().click();  // nothing claimable: no money, no change
  EXPECT_EQ(GameData::Money, 350);
  EXPECT_EQ(GameData::Mevcuttasksayisi, 1);
}

TEST_F(TasksTest, ARestartRestoresClaimedMarksAndOffersReachedTasksWithoutReopeningThePage) {
  TempDir dir;
  {
    TaskPage first(1, dir.path());
    GameData::Hayvan1 = 0;
    first.frames(1);
    first.claim().click();  // task 1 claimed
    // Money starts at 0, so this is exactly one reward. Setting it to 150 next reaches task 2 and
    // leaves that task unclaimed.
    EXPECT_EQ(GameData::Money, 100);
    GameData::Money = 150;  // task 2 reached, shown, not claimed
    first.frames(1);
    EXPECT_EQ(GameData::Task2acildi, 1);
    EXPECT_TRUE(first.on("/ui/page"));
  }
  // In a real restart these flags start out false, so they are cleared by hand to match.
  resetStatics();
  TaskPage again(1, dir.path());
  again.frames(1);
  EXPECT_TRUE(again.on("/ui/completed1"));
  EXPECT_FALSE(again.starImage(1));
  EXPECT_TRUE(again.on("/ui/star1/final"));
  EXPECT_FALSE(again.on("/ui/star1/lit"));
  // A claimed task raises no offer after the restart, although its progress is still at the goal.
  EXPECT_EQ(again.tasks().task1bit, 0);
  EXPECT_TRUE(again.on("/ui/star2/lit"));
  EXPECT_TRUE(again.claim().interactable);
  // Task 2 is offered again, but its saved Task2acildi of 1 keeps the page from opening a second
  // time.
  EXPECT_FALSE(again.on("/ui/page"));
  EXPECT_FALSE(SahneScripts::taskPageAcikMi);

  // A press on the very next frame (clicks come before the update) pays the reward in full.
  again.claim().click();
  // 150 + 100 = 250 for task 2 alone, and the open tasks go from 2 to 1. Task 1 was paid in the
  // first run and is not paid again.
  EXPECT_EQ(GameData::Money, 250);
  EXPECT_EQ(GameData::Mevcuttasksayisi, 1);
  // A further second of frames, to show that neither the page nor the paid reward comes back.
  again.frames(60);
  EXPECT_FALSE(again.on("/ui/page"));
  EXPECT_FALSE(again.on("/ui/star1/lit"));
  EXPECT_EQ(GameData::Money, 250);
}

TEST_F(TasksTest, AfterTheNextLevelZoneProgressStillShowsButNothingIsOffered) {
  TaskPage page(1);
  PlayerController::levelGecteMi = true;
  GameData::Money = 150;
  page.frames(3);
  EXPECT_EQ(page.text("/ui/t2"), "150/150");
  EXPECT_EQ(page.colour("/ui/t2"), kGreen);
  EXPECT_FALSE(page.on("/ui/star2/lit"));
  EXPECT_FALSE(page.claim().interactable);
  EXPECT_FALSE(page.on("/ui/page"));
  EXPECT_FALSE(SahneScripts::taskPageAcikMi);
  // The opening must not be used up while the flag is set. If this were 1, the page would stay
  // shut once the flag is cleared below.
  EXPECT_EQ(GameData::Task2acildi, 0);
  EXPECT_EQ(page.tasks().task2bit, 0);

  // No counter changes here; clearing the flag is enough for the waiting task to be offered in the
  // next frame.
  PlayerController::levelGecteMi = false;
  page.frames(1);
  EXPECT_TRUE(page.on("/ui/star2/lit"));
  EXPECT_TRUE(page.on("/ui/page"));
}

TEST_F(TasksTest, TheRewardPerTaskIsTheEditorsAmount) {
  TaskPage page(1);
  // Set after loading and before any frame, so it replaces the amount of 100 that the other tests
  // see. One task is reached, so label and payment are both 40.
  page.tasks().gorevBasinaReward = 40;
  GameData::Satilansut = 50;
  page.frames(2);
  EXPECT_EQ(page.text("/ui/reward"), "40");
  page.claim().click();
  EXPECT_EQ(GameData::Money, 40);
}

}  // namespace
