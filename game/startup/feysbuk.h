#pragma once
// Social-network start-up: when its object is created it initialises the social-network SDK (or
// only reports an app activation when the SDK is already initialised), and it stops or resumes
// game time when the SDK hides or shows the game. No fields.
//
// The handlers are static and take the engine: the SDK keeps them after the boot scene (and this
// component) is gone, and hiding must still stop time in the levels that follow.

#include "engine/scene/Component.h"

namespace otlak {
class Engine;
}

class feysbuk : public otlak::Behaviour {
 public:
  void awake() override;  // initialise the SDK, or report an activation if it already is

  // ---- handlers given to the SDK ----
  static void InitCallback(otlak::Engine& engine);  // activation on success, else a log message
  static void onGameShown(otlak::Engine& engine,
                          bool shown);  // the hide callback: time scale 1 when shown, 0 when hidden
};
