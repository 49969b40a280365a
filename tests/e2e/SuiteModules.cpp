// The end-to-end tests play through the `otlak` binary; an engine they build has the game in it,
// as the app's does.

#include "game/GameModule.h"
#include "support/TestSupport.h"

std::vector<otlak::EngineModule> otlak::test::suiteModules() { return {gameModule()}; }
