#pragma once
// What an autoplay session drives after every frame: the map-knowing bot or the player bot.

namespace otlak::autoplay {

class Player {
 public:
  virtual ~Player() = default;
  virtual void think() = 0;                  // after each frame: decide the finger for the next
  virtual const char* activity() const = 0;  // the current job, for progress lines
  virtual int upgradesBought() const = 0;    // presses of the bag upgrade button
  virtual int rewardPresses() const = 0;     // presses of the reward button
};

}  // namespace otlak::autoplay
