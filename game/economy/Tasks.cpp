/*
 * Runs three goals side by side and turns saved counters into progress labels, claimable stars and
 * money. Each pass goes through task(n), which bundles references to one task's saved values,
 * flags and scene objects, so one loop body serves all three. update copies counters into
 * progress, marks reached goals and raises the claim bits; GetReward lowers those bits, records
 * the claim and pays. start has to come first, because it sets the goals that update compares
 * against.
 */
#include "game/economy/Tasks.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/Engine.h"
#include "engine/audio/AudioSystem.h"
#include "engine/level/Registry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/economy/NumberText.h"
#include "game/economy/SahneScripts.h"
#include "game/player/PlayerController.h"
#include "game/state/GameData.h"
#include "game/state/Pens.h"
#include "game/state/Saturating.h"

using otlak::GameObject;
using otlak::numberText;
using otlak::ObjectRef;

namespace {

const otlak::Vec4 kGreen{0.0f, 1.0f, 0.0f, 1.0f};

GameObject& starChild(const otlak::Component& owner, const ObjectRef& star, const char* field,
                      int index) {
  return otlak::requiredChild(owner, otlak::required(owner, star, field), index, field);
}

void setStarImage(const otlak::Component& owner, const ObjectRef& star, const char* field,
                  bool on) {
  if (otlak::Image* img = otlak::required(owner, star, field).getComponent<otlak::Image>())
    img->setEnabled(on);
}

}  // namespace

struct Tasks::Task {
  GameData::Int& mevcut;  // saved progress
  GameData::Int& alindi;  // saved: reward claimed
  GameData::Int& acildi;  // saved: page shown for this task
  bool& bitti;            // reached in this level instance
  std::int32_t& bit;      // claimable
  std::int32_t& gereken;  // goal
  TextRef& progressLabel;
  ObjectRef& star;
  ObjectRef& completed;
  const char* progressName;
  const char* starName;
  const char* completedName;
  float backdropDelay;
};

// Builds a fresh bundle of references, so writing through it changes GameData and this component
// directly. Any n other than 1 or 2 yields task 3, so callers keep their loops to 1..3.
Tasks::Task Tasks::task(int n) {
  switch (n) {
    case 1:
      return {GameData::Task1mevcut,
              GameData::Odul1alindi,
              GameData::Task1acildi,
              task1bitti,
              task1bit,
              task1gereken,
              Task1Progress,
              star1,
              completed1,
              "Task1Progress",
              "star1",
              "completed1",
              kPageBackdropDelay1};
    case 2:
      return {GameData::Task2mevcut,
              GameData::Odul2alindi,
              GameData::Task2acildi,
              task2bitti,
              task2bit,
              task2gereken,
              Task2Progress,
              star2,
              completed2,
              "Task2Progress",
              "star2",
              "completed2",
              kPageBackdropDelay};
    default:
      return {GameData::Task3mevcut,
              GameData::Odul3alindi,
              GameData::Task3acildi,
              task3bitti,
              task3bit,
              task3gereken,
              Task3Progress,
              star3,
              completed3,
              "Task3Progress",
              "star3",
              "completed3",
              kPageBackdropDelay};
  }
}

// Serves both a claim made now and one restored by start, so it sets each part outright and may be
// repeated.
void Tasks::showClaimed(const Task& t) {
  required(*this, t.completed, t.completedName).setActive(true);
  setStarImage(*this, t.star, t.starName, false);
  starChild(*this, t.star, t.starName, 0).setActive(false);
  starChild(*this, t.star, t.starName, 1).setActive(true);
}

void Tasks::start() {
  for (int n = 1; n <= 3; ++n) {
    Task t = task(n);
    if (t.alindi == 1) showClaimed(t);
  }
  // Levels other than 1 and 2 keep the goals set in the editor, and update copies no counters for
  // them.
  const int level = GameData::Level;
  if (level == 1) {
    task1gereken = 1;
    task2gereken = 150;
    task3gereken = 50;
  } else if (level == 2) {
    task1gereken = 1;
    task2gereken = 250;
    task3gereken = 250;
  }
}

void Tasks::update() {
  // Adds up the bits left by the previous frame, as they are raised further down: with a reward of
  // 100 and two bits set the total is 200, and a newly reached task shows in it one frame later.
  toplamRewardMiktari = gorevBasinaReward * (task1bit + task2bit + task3bit);

  const int level = GameData::Level;
  if (level == 1 || level == 2) {
    // One pen with its feed at 0 completes task 1 outright, and refilling the pen doesn't lower
    // the progress again.
    if (std::any_of(kPens.begin(), kPens.end(), [](const Pen& p) { return p.feed == 0; }))
      GameData::Task1mevcut = task1gereken;
    // Copying stops once the stored value meets the goal, so later spending can't undo it. In
    // level 1 with goal 150, money of 149 is stored, then 160 is stored, and a drop to 20 leaves
    // 160 in place.
    if (GameData::Task2mevcut < task2gereken)
      GameData::Task2mevcut = level == 1 ? GameData::Money.value() : GameData::Levelmoney.value();
    if (GameData::Task3mevcut < task3gereken)
      GameData::Task3mevcut = level == 1
                                  ? GameData::Satilansut.value()
                                  : static_cast<std::int32_t>(GameData::Levelotsayisi.value());
  }

  required(*this, RewardText, "RewardText").text = numberText(toplamRewardMiktari);

  for (int n = 1; n <= 3; ++n) {
    Task t = task(n);
    const std::int32_t progress = t.mevcut;
    const std::int32_t goal = t.gereken;
    otlak::Text& label = required(*this, t.progressLabel, t.progressName);
    const std::int32_t shown = progress <= goal ? progress : goal;
    label.text = numberText(shown) + "/" + numberText(goal);
    if (progress >= goal) {
      t.bitti = true;
      label.color = kGreen;
    }
  }

  // Once the farmer has entered the next-level zone, nothing new is offered in this level.
  if (PlayerController::levelGecteMi) return;

  for (int n = 1; n <= 3; ++n) {
    Task t = task(n);
    if (!t.bitti || t.alindi != 0) continue;
    starChild(*this, t.star, t.starName, 0).setActive(true);
    required(*this, getRewardButton, "getRewardButton").interactable = true;
    t.bit = 1;
    // The saved flag limits the page, banner and sound to the first time; the star and button
    // above are set again on each frame until the claim.
    if (t.acildi == 0) {
      SahneScripts::taskPageAcikMi = true;
      required(*this, taskPage, "taskPage").setActive(true);
      invoke("taskArkaAc", t.backdropDelay);
      required(*this, completedText, "completedText").setActive(true);
      t.acildi = 1;
      engine().audio().play2d("task");
    }
  }
}

void Tasks::GetReward() {
  // Pays for exactly the tasks claimed by this press. The total of the last update can lag one
  // frame behind a task that has just become claimable (the first frame after a restart), and
  // paying it would mark the task claimed for nothing.
  std::int32_t claimed = 0;
  for (int n = 1; n <= 3; ++n) {
    Task t = task(n);
    // bitti stays true after a claim, so alindi is what keeps this method and update from handling
    // the task twice.
    if (!t.bitti || t.alindi != 0) continue;
    showClaimed(t);
    t.bit = 0;
    GameData::Mevcuttasksayisi = satSub(GameData::Mevcuttasksayisi, 1);
    t.alindi = 1;
    ++claimed;
  }
  // Widened to 64 bits before multiplying, so a large reward can't overflow the product; two
  // claims at 100 add 200, and a press with none adds 0.
  GameData::Money = satAdd(static_cast<std::int64_t>(gorevBasinaReward) * claimed, GameData::Money);
  if (claimed > 0) engine().audio().play2d("reward");
  toplamRewardMiktari = gorevBasinaReward * (task1bit + task2bit + task3bit);
  required(*this, getRewardButton, "getRewardButton").interactable = false;
}

void Tasks::taskArkaAc() {
  // A page closed before its delayed backdrop is due stays closed: no lone backdrop.
  GameObject* page = taskPage.get();
  if (page && !page->activeSelf()) return;
  required(*this, taskPageArka, "taskPageArka").setActive(true);
}
