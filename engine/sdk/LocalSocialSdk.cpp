#include "engine/sdk/LocalSocialSdk.h"

#include <utility>

#include "engine/core/Log.h"

namespace otlak {

void LocalSocialSdk::init(InitCallback onInit, HideCallback onHide) {
  ++initCalls_;
  if (onHide) onHide_ = std::move(onHide);
  // An empty completion still marks the request, so the next frame ends it.
  pending_.push_back(onInit ? std::move(onInit) : InitCallback([] {}));
}

void LocalSocialSdk::activateApp() {
  ++activations_;
  log_->info("social: app activated");
}

void LocalSocialSdk::beginFrame() {
  if (pending_.empty()) return;
  initialized_ = initialized_ || !def_.failInit;
  log_->info(initialized_ ? "social: initialized" : "social: initialization failed");
  // Callbacks may call init() again; those wait for the next frame.
  std::vector<InitCallback> done = std::move(pending_);
  pending_.clear();
  for (auto& fn : done) fn();
}

void LocalSocialSdk::hide() {
  if (onHide_) onHide_(false);
}

void LocalSocialSdk::show() {
  if (onHide_) onHide_(true);
}

}  // namespace otlak
