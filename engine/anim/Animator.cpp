#include "engine/anim/Animator.h"

#include "engine/anim/AnimatorController.h"
#include "engine/level/Registry.h"

namespace otlak {

OTLAK_REGISTER(registerAnimator) {
  registry.add<Animator>("Animator")
      .field("controller", &Animator::controller)
      .dumpOnly("state", [](const Animator& a) { return a.currentStateName(); })
      .dumpOnly("normalizedTime", [](const Animator& a) { return a.normalizedTime(); });
}

void Animator::setBool(std::string_view, bool) {}
bool Animator::getBool(std::string_view) const { return false; }
std::string Animator::currentStateName() const { return ""; }
bool Animator::isInState(std::string_view name) const { return currentStateName() == name; }
float Animator::normalizedTime() const { return 0.0f; }
float Animator::stateLength() const { return 0.0f; }
void Animator::play(std::string_view, float) {}
void Animator::rebind() {}
void Animator::advance(float) {}
void Animator::awake() {}
void Animator::onEnable() {}
void Animator::onDisable() {}
void Animator::onDestroy() {}

}  // namespace otlak
