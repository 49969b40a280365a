// The engine's tests build engines with nothing but the engine and the test components below,
// each defined next to the tests that use it.

#include "engine/level/Registry.h"
#include "support/TestSupport.h"

void registerHelpText(otlak::Registry& registry);
void registerClickProbe(otlak::Registry& registry);
void registerAnimProbe(otlak::Registry& registry);
void registerTicker(otlak::Registry& registry);
void registerHolder(otlak::Registry& registry);
void registerRecorder(otlak::Registry& registry);
void registerThrower(otlak::Registry& registry);

namespace {
void registerTestTypes(otlak::Registry& registry) {
  registerHelpText(registry);
  registerClickProbe(registry);
  registerAnimProbe(registry);
  registerTicker(registry);
  registerHolder(registry);
  registerRecorder(registry);
  registerThrower(registry);
}
}  // namespace

std::vector<otlak::EngineModule> otlak::test::suiteModules() {
  return {{"engine tests", registerTestTypes}};
}
