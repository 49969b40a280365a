#pragma once
// A timed routine: a sequence of waits (game seconds) and steps, run by the scheduler.
//
//   startRoutine(Routine().wait(5.0f).then([this] { pool.Despawn("TestCube", gameObject()); }));
//
// Steps before the first wait run inside startRoutine itself; after that each wait is measured in
// scaled game time from the moment it is reached, so a time scale of 0 holds it.
// `repeat` calls a function until it returns no wait: a loop with a variable delay.

#include <functional>
#include <optional>
#include <vector>

namespace otlak {

class Routine {
 public:
  Routine& wait(float seconds);
  Routine& then(std::function<void()> step);
  // Called again and again; returns the seconds to wait before the next call, or nullopt to go on.
  Routine& repeat(std::function<std::optional<float>()> step);

  struct Op {
    enum Kind { Wait, Step, Repeat } kind;
    float seconds = 0.0f;
    std::function<void()> step;
    std::function<std::optional<float>()> repeat;
  };
  const std::vector<Op>& ops() const { return ops_; }

 private:
  std::vector<Op> ops_;
};

}  // namespace otlak
