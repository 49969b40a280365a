#pragma once
// Counter arithmetic (money, capacity, prices, pens) that stops at the ends of the 32-bit range
// instead of overflowing: a save may hold INT_MAX or INT_MIN, and a wrapped sum would be saved.

#include <algorithm>
#include <cstdint>
#include <limits>

inline std::int32_t satAdd(std::int64_t a, std::int64_t b) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      a + b, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}
inline std::int32_t satSub(std::int64_t a, std::int64_t b) { return satAdd(a, -b); }
