#pragma once
// The level's three tasks: follows the saved counters every frame, freezes each task's progress
// at its goal, lights the star and the reward button, opens the task page the first time a task
// is reached, and pays the rewards of every reached, unclaimed task on one button press.
// Progress, claimed marks and "page shown" flags are saved, so a restart restores them.

#include <cstdint>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace otlak {
class Button;
class Text;
}  // namespace otlak

class Tasks : public otlak::Behaviour {
 public:
  using TextRef = otlak::Ref<otlak::Text>;

  // ---- fields, in declaration order ----
  TextRef Task1Progress;        // editor: task 1 "progress/goal"; green once reached
  TextRef Task2Progress;        // editor: task 2
  TextRef Task3Progress;        // editor: task 3
  TextRef RewardText;           // editor: total reward claimable now
  otlak::ObjectRef star1;       // editor: task 1's star (Image; child 0 lit, child 1 claimed)
  otlak::ObjectRef completed1;  // editor: task 1's claimed mark
  otlak::ObjectRef star2;       // editor: task 2's star
  otlak::ObjectRef completed2;  // editor: task 2's claimed mark
  otlak::ObjectRef star3;       // editor: task 3's star
  otlak::ObjectRef completed3;  // editor: task 3's claimed mark
  otlak::Ref<otlak::Button> getRewardButton;  // editor: calls GetReward
  otlak::ObjectRef taskPage;                  // editor: the task page (the same as SahneScripts')
  otlak::ObjectRef completedText;             // editor: the task-completed banner
  otlak::ObjectRef taskPageArka;              // editor: the task page's backdrop
  bool task1bitti = false;               // task 1 reached in this level instance; never cleared
  bool task2bitti = false;               // task 2 reached
  bool task3bitti = false;               // task 3 reached
  std::int32_t task1bit = 0;             // 1: task 1 reached and not claimed
  std::int32_t task2bit = 0;             // 1: task 2 reached and not claimed
  std::int32_t task3bit = 0;             // 1: task 3 reached and not claimed
  std::int32_t toplamRewardMiktari = 0;  // claimable total, recomputed at the start of each update
  std::int32_t task1gereken = 0;         // editor: goal of task 1 (levels 1 and 2 set their own)
  std::int32_t task2gereken = 0;         // editor: goal of task 2
  std::int32_t task3gereken = 0;         // editor: goal of task 3
  std::int32_t gorevBasinaReward = 100;  // editor: money per claimed task

  // ---- fixed values ----
  static constexpr float kPageBackdropDelay1 = 1.5f;  // seconds before the backdrop, task 1
  static constexpr float kPageBackdropDelay = 0.8f;   // seconds before the backdrop, tasks 2 and 3

  // ---- engine hooks ----
  void start() override;   // restores claimed marks, sets the level's goals
  void update() override;  // progress, texts, stars, reward button, first-time page

  // ---- called by name (button, scheduled call) ----
  void GetReward();   // the reward button: claims every reached, unclaimed task
  void taskArkaAc();  // the delayed backdrop of a page opened by a reached task

 private:
  struct Task;
  Task task(int n);  // the names of task n (1..3)
  void showClaimed(const Task& t);
};
