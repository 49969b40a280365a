#pragma once
// A key that must be pressed twice: wraps a player's input source (the window's, the page's) and
// withholds the first press of `key`, showing `prompt` for `seconds` of real time instead; a second
// press within that time reaches the game. Scripted timelines are not wrapped, so one press there
// still does what it always did.

#include <string>

#include "engine/input/Input.h"

namespace otlak {

class Engine;

class ConfirmedKey : public InputSource {
 public:
  ConfirmedKey(Engine& engine, InputSource& inner, Key key, std::string prompt, double seconds);

  void feed(Input& input, long long frame) override;

 private:
  Engine& engine_;
  InputSource& inner_;
  Key key_;
  std::string prompt_;
  double seconds_;
  double armedUntil_ = -1.0;  // real time until which a press goes through; below 0: not armed
};

}  // namespace otlak
