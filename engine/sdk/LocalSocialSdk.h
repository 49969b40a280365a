#pragma once
// A social-network SDK that stays on the device: initialisation completes at the start of the
// next engine frame (successfully unless failInit is set), activations are counted and logged,
// and hide/show reach the game's hide callback once init() has been called.

#include <vector>

#include "engine/sdk/SocialSdk.h"

namespace otlak {

class Log;

struct LocalSocialSdkDef {
  bool failInit = false;  // tests: the initialisation ends unsuccessfully
};

class LocalSocialSdk : public SocialSdk {
 public:
  explicit LocalSocialSdk(Log& log, LocalSocialSdkDef def = {})
      : log_(&log), def_(def) {}  // log: not owned

  // ---- SocialSdk ----
  bool isInitialized() const override { return initialized_; }
  // A second init() before completion joins the pending one: one initialisation, every
  // completion callback runs; the latest hide callback is kept.
  void init(InitCallback onInit, HideCallback onHide) override;
  void activateApp() override;
  void beginFrame() override;  // ends a pending initialisation, then runs its completion callbacks
  void hide() override;
  void show() override;

  // ---- tests and diagnostics ----
  int initCalls() const { return initCalls_; }      // init() calls so far
  int activations() const { return activations_; }  // activateApp() calls so far

 private:
  Log* log_;
  LocalSocialSdkDef def_;
  bool initialized_ = false;
  int initCalls_ = 0;
  int activations_ = 0;
  std::vector<InitCallback> pending_;
  HideCallback onHide_;
};

}  // namespace otlak
