/*
 * Turns integers and floats into plain decimal text; the float version rounds through scientific
 * notation and then places the decimal point itself.
 */
#include "game/economy/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace otlak {

std::string numberText(std::int32_t v) { return std::to_string(v); }
std::string numberText(std::int64_t v) { return std::to_string(v); }

std::string numberText(float v) {
  if (v == 0.0f) return "0";  // also -0
  if (!std::isfinite(v)) return std::isnan(v) ? "NaN" : (v > 0.0f ? "Infinity" : "-Infinity");
  // Seven significant digits and their decimal exponent: "d.dddddde+X".
  char sci[32];
  std::snprintf(sci, sizeof sci, "%.6e", static_cast<double>(std::fabs(v)));
  std::string digits;
  digits += sci[0];
  // Skips the point at index 1: 59.9 prints as "5.990000e+01", giving digits "5990000", trimmed to
  // "599" below.
  digits.append(sci + 2, 6);
  const int exponent = std::atoi(std::strchr(sci, 'e') + 1);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  // For 59.9 this is 2, so "599" splits into "59.9". For 0.00001 it is -4: four zeros follow "0.",
  // then "1". For 12345679 it is 8 against seven digits, so one zero is appended.
  const int point = exponent + 1;  // digits before the decimal point
  std::string out = std::signbit(v) ? "-" : "";
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    out += digits;
    out.append(static_cast<std::size_t>(point) - digits.size(), '0');
  } else {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

}  // namespace otlak
