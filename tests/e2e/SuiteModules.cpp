// The end-to-end tests build engines with the game in them, as the app does.

#include "game/GameModule.h"
#include "support/TestSupport.h"

std::vector<otlak::EngineModule> otlak::test::suiteModules() { return {gameModule()}; }
