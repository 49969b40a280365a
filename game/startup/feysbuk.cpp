/*
 * Starts the social-network SDK and ties the game clock to the game's visibility. awake either
 * reports an activation at once or hands init two callbacks, the first of which reports it later.
 */
#include "game/startup/feysbuk.h"

#include "engine/Engine.h"
#include "engine/sdk/Sdks.h"

void feysbuk::awake() {
  otlak::SocialSdk& social = *engine().sdk().social;
  if (social.isInitialized()) {
    social.activateApp();
    return;
  }
  otlak::Engine* e = &engine();  // the engine owns the SDK, so it outlives these callbacks
  social.init([e] { InitCallback(*e); }, [e](bool shown) { onGameShown(*e, shown); });
}

void feysbuk::InitCallback(otlak::Engine& engine) {
  otlak::SocialSdk& social = *engine.sdk().social;
  // The callback receives no result, so the outcome is read from the SDK.
  if (social.isInitialized())
    social.activateApp();
  else
    engine.log().error("Failed to initialize the social-network SDK");
}

void feysbuk::onGameShown(otlak::Engine& engine, bool shown) {
  engine.time().setTimeScale(shown ? 1.0f : 0.0f);
}
