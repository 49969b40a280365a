// The renderer's tests build engines with nothing but the engine.

#include "support/TestSupport.h"

std::vector<otlak::EngineModule> otlak::test::suiteModules() { return {}; }
