#pragma once
// The platform SDKs an engine offers the game, owned by the Engine (Engine::sdk()). Both start as
// the local implementations; the app may swap in others before the first frame.

#include <memory>

#include "engine/sdk/AnalyticsSdk.h"
#include "engine/sdk/SocialSdk.h"

namespace otlak {

struct Sdks {
  std::unique_ptr<AnalyticsSdk> analytics;  // never null while the engine runs
  std::unique_ptr<SocialSdk> social;        // never null while the engine runs
};

}  // namespace otlak
