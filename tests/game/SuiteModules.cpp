// The game's tests build engines with the game in them, and the test components below, each
// defined next to the tests that use it.

#include "engine/level/Registry.h"
#include "game/GameModule.h"
#include "support/TestSupport.h"

void registerPoolTestComponents(otlak::Registry& registry);

namespace {
void registerTestTypes(otlak::Registry& registry) { registerPoolTestComponents(registry); }
}  // namespace

std::vector<otlak::EngineModule> otlak::test::suiteModules() {
  return {gameModule(), {"game tests", registerTestTypes}};
}
