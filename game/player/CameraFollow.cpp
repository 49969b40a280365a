/*
 * Eases the camera after its target: start() stores the gap between the two, and lateUpdate() runs
 * the goal and the carried velocity through smoothDamp(). Both hooks throw first if a reference is
 * unset.
 */
#include "game/player/CameraFollow.h"

#include <algorithm>
#include <stdexcept>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

using otlak::Vec3;

void CameraFollow::requireReferences() const {
  if (!Target) throw std::runtime_error("CameraFollow has no Target to follow");
  if (!camTransform) throw std::runtime_error("CameraFollow has no camTransform to move");
}

void CameraFollow::start() {
  requireReferences();
  Offset = camTransform->transform().localPosition() - Target->transform().localPosition();
}

void CameraFollow::lateUpdate() {
  requireReferences();
  const Vec3 goal = Target->transform().localPosition() + Offset;
  const Vec3 current = transform().localPosition();
  camTransform->transform().setLocalPosition(
      smoothDamp(current, goal, velocity, SmoothTime, deltaTime()));
}

// The critically damped spring of Game Programming Gems 4 ("ease-in/ease-out smoothing"),
// applied to the whole vector.
Vec3 CameraFollow::smoothDamp(const Vec3& current, const Vec3& goal, Vec3& velocity,
                              float smoothTime, float dt) {
  const float T = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / T;
  const float x = omega * dt;
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const Vec3 c = current - goal;
  const Vec3 t = (velocity + omega * c) * dt;
  velocity = (velocity - omega * t) * e;
  Vec3 result = goal + (c + t) * e;
  // Positive once the step has passed the goal: from 0 towards 10, a result of 10.2 gives 10 *
  // 0.2, so it snaps to 10.
  if (glm::dot(goal - current, result - goal) > 0.0f) {
    result = goal;
    velocity = Vec3(0.0f);
  }
  return result;
}
