#pragma once
// One autoplay session: runs frames with the bot at the finger until the goal level is entered
// through a way out, or a bound of game time passes, or the boot level loads no farm. Prints a
// line per level change and per game minute; summary() prints the closing lines.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <memory>

#include "app/autoplay/AutoplayBot.h"
#include "app/autoplay/BotInput.h"
#include "app/autoplay/Player.h"

namespace otlak {
class Engine;
}

namespace otlak::autoplay {

struct RunDef {
  std::string target = "level2";      // the level to enter through a way out ("level2" or "level1")
  double boundSeconds = 40.0 * 60.0;  // game time before giving up
  std::FILE* trace = nullptr;         // saved values after every frame; not owned; may be null
  std::function<void(long long frame, double gameTime)> afterFrame;  // e.g. pictures; may be empty
  BotDef bot;
  bool asPlayer = false;  // the player bot, led by the hints alone (they must be shown)
};

// Time spent in one level during the run.
struct Stay {
  std::string level;
  double game = 0.0;  // game seconds
  double wall = 0.0;  // real seconds
  // Game seconds from the level's load to the first pen fully fed; -1 never
  double firstFed = -1.0;
  double firstMilk = -1.0;     // the same to the first milk collected from a pen; -1 never
  double firstSale = -1.0;     // the same to the first milk sold; -1 never
  double firstUpgrade = -1.0;  // the same to the first bag or scythe bought; -1 never
};

class AutoplayRun {
 public:
  AutoplayRun(Engine& engine, BotInput& finger, RunDef def);  // the boot level must be loaded

  void run();  // plays until reached, bound or a boot without a farm
  bool reached() const { return reached_; }
  // Why it ended without the goal; "" if it did not
  const std::string& stopped() const { return stopped_; }
  const std::vector<Stay>& stays() const { return stays_; }
  void printSummary() const;      // per-level speed, the end state, errors and pool exhaustion
  std::string stateLine() const;  // level, money, bag, milk, sold, tasks

 private:
  Engine* engine_;
  BotInput* finger_;
  RunDef def_;
  std::unique_ptr<Player> bot_;
  bool reached_ = false;
  std::string stopped_;
  std::vector<Stay> stays_;
  long long frames_ = 0;
  double wall_ = 0.0;
};

}  // namespace otlak::autoplay
