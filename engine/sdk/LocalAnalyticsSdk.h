#pragma once
// Analytics kept on the device: initialisation and events go to the engine's log.

#include "engine/sdk/AnalyticsSdk.h"

namespace otlak {

class Log;

class LocalAnalyticsSdk : public AnalyticsSdk {
 public:
  explicit LocalAnalyticsSdk(Log& log) : log_(&log) {}  // log: not owned, outlives the SDK

  void initialize() override;  // logs "analytics: initialized"
  bool initialized() const override { return initializeCalls_ > 0; }
  int initializeCalls() const override { return initializeCalls_; }

 private:
  Log* log_;
  int initializeCalls_ = 0;
};

}  // namespace otlak
