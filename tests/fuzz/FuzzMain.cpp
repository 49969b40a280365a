// One libFuzzer binary per target; OTLAK_FUZZ_TARGET names which (cmake/Fuzz.cmake).
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const otlak::fuzz::Target target = otlak::fuzz::byName(OTLAK_FUZZ_TARGET);
  target(data, size);
  return 0;
}
