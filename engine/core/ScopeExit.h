#pragma once
// Runs a function when the scope ends, also while an exception unwinds: the leave of every enter.
//   frames.push_back(f); ScopeExit leave([&] { frames.pop_back(); });

#include <utility>

namespace otlak {

template <class F>
class ScopeExit {
 public:
  explicit ScopeExit(F f) : f_(std::move(f)) {}
  ~ScopeExit() { f_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  F f_;
};

}  // namespace otlak
