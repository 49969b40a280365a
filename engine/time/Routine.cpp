/*
 * Each builder call appends one op and returns the same routine, so a chain is stored in the order
 * it is written.
 */
#include "engine/time/Routine.h"

namespace otlak {

Routine& Routine::wait(float seconds) {
  ops_.push_back(Op{Op::Wait, seconds, {}, {}});
  return *this;
}

Routine& Routine::then(std::function<void()> step) {
  ops_.push_back(Op{Op::Step, 0.0f, std::move(step), {}});
  return *this;
}

Routine& Routine::repeat(std::function<std::optional<float>()> step) {
  ops_.push_back(Op{Op::Repeat, 0.0f, {}, std::move(step)});
  return *this;
}

}  // namespace otlak
