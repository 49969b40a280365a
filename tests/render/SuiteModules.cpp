// The renderer's tests build engines with nothing but the engine and the test component below,
// defined next to the tests that use it.

#include "engine/level/Registry.h"
#include "support/TestSupport.h"

void registerHudTestLabel(otlak::Registry& registry);

std::vector<otlak::EngineModule> otlak::test::suiteModules() {
  return {{"render tests", registerHudTestLabel}};
}
