#pragma once
// The analytics SDK as the game sees it: initialised once at start-up. The platform supplies the
// implementation (LocalAnalyticsSdk headless and on the desktop).

namespace otlak {

class AnalyticsSdk {
 public:
  virtual ~AnalyticsSdk() = default;
  virtual void initialize() = 0;         // start the SDK; the game does not use a result
  virtual bool initialized() const = 0;  // initialize() has run
  virtual int initializeCalls()
      const = 0;  // how often initialize() was called (diagnostics, tests)
};

}  // namespace otlak
