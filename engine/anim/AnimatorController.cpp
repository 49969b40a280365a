#include "engine/anim/AnimatorController.h"

#include "engine/level/LevelError.h"

namespace otlak {

AnimatorController AnimatorController::parse(const nlohmann::json&, const std::string&) { return {}; }

int AnimatorController::stateIndex(std::string_view n) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return static_cast<int>(i);
  return -1;
}

int AnimatorController::parameterIndex(std::string_view n) const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == n) return static_cast<int>(i);
  return -1;
}

Vec3 sampleKeys(const std::vector<AnimationKey>&, float, const Vec3& fallback) { return fallback; }

}  // namespace otlak
