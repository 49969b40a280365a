// The platform's tests build no engine; the support library still asks for the suite's modules.

#include "support/TestSupport.h"

std::vector<otlak::EngineModule> otlak::test::suiteModules() { return {}; }
