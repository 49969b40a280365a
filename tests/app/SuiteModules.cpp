// The app's tests run the `otlak` executable; an engine they build has the game in it, as the
// app's does.

#include "game/GameModule.h"
#include "support/TestSupport.h"

std::vector<otlak::EngineModule> otlak::test::suiteModules() { return {gameModule()}; }
