#pragma once
// The engine's one seedable random generator. Same seed, same draws, on every platform.

#include <cstdint>

namespace otlak {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { setSeed(seed); }

  void setSeed(std::uint64_t seed);
  int range(int a, int b);        // whole number in [a, b); a when b <= a
  float range(float a, float b);  // real in [a, b]
  float value();                  // real in [0, 1]
  std::uint64_t next();           // raw 64 bits

 private:
  std::uint64_t state_[2];
};

}  // namespace otlak
