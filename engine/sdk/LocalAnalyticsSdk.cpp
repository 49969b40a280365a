/*
 * Counts the start calls; initialized() turns true with the first one.
 */
#include "engine/sdk/LocalAnalyticsSdk.h"

#include "engine/core/Log.h"

namespace otlak {

void LocalAnalyticsSdk::initialize() {
  ++initializeCalls_;
  log_->info("analytics: initialized");
}

}  // namespace otlak
