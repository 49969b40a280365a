#pragma once
// Numbers as the HUD shows them: plain decimal digits, no grouping, never an exponent.

#include <cstdint>
#include <string>

namespace otlak {

std::string numberText(std::int32_t v);  // 12345 -> "12345"
std::string numberText(std::int64_t v);
// The float's general form (seven significant digits), written out in plain digits: 3 -> "3",
// 59.9 -> "59.9", 100000 -> "100000", 12345679 -> "12345680", 0.00001 -> "0.00001".
std::string numberText(float v);

}  // namespace otlak
