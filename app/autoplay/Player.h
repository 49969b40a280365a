#pragma once
// What an autoplay session drives after every frame, the map-knowing bot or the player bot, and
// what both have: the farm as they look at it, the finger, and the start of each frame's turn.

#include <cstdint>
#include <string>

#include "app/autoplay/BotInput.h"
#include "app/autoplay/FarmView.h"
#include "app/autoplay/Finger.h"

namespace otlak {
class Engine;
}

namespace otlak::autoplay {

struct BotDef {
  std::uint64_t seed = 1;
  bool leaveLevel2 = true;          // take level 2's way out (else play on there)
  double level2TaskMinutes = 20.0;  // in level 2, chase the tasks this long before leaving anyway
  bool verbose = false;             // print every job it takes up (stdout)
};

class Player {
 public:
  static constexpr float kSensorReach = 9.0f;   // the front sensor's centre, ahead of the farmer
  static constexpr float kPondStandOff = 7.0f;  // beyond the pond's edge, so the rod reaches in

  virtual ~Player() = default;
  virtual void think() = 0;                  // after each frame: decide the finger for the next
  virtual const char* activity() const = 0;  // the current job, for progress lines
  int upgradesBought() const { return upgrades_; }  // presses of the bag upgrade button
  int rewardPresses() const { return claims_; }     // presses of the reward button

 protected:
  Player(Engine& engine, BotInput& input, BotDef def);
  // Called by think() first: false when this frame's turn is over already (a new level was
  // loaded and the finger lifted, or the level has no farmer).
  bool beginTurn();
  virtual void levelChanged() = 0;  // a new level is loaded: look at it afresh (sets level_)

  Engine* engine_;
  BotInput* input_;
  BotDef def_;
  FarmView view_;
  Finger finger_;
  std::string level_;
  int upgrades_ = 0;
  int claims_ = 0;
};

}  // namespace otlak::autoplay
