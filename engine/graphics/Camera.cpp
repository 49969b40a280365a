/*
 * Converts points between world, viewport and screen space, and builds the renderer's matrices
 * from the same transform, field of view and aspect. The screen conversions chain through viewport
 * space, so the perspective maths sits in one pair of functions that undo each other away from
 * depth 0. The camera caches nothing: it asks for its transform and the screen size again on each
 * call.
 */
#include "engine/graphics/Camera.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace otlak {

Camera* Camera::main(Scene& scene) {
  // The cameras, not every tagged object: steering asks for this every frame of a drag.
  Camera* best = nullptr;
  for (Camera* c : scene.findObjectsOfType<Camera>()) {
    const GameObject& o = c->gameObject();
    if (!c->enabled() || !o.compareTag("MainCamera")) continue;
    if (!best || o.creationOrder() < best->gameObject().creationOrder())
      best = c;  // first object, first camera on it
  }
  return best;
}

Screen Camera::screen() const { return engine().input().screen(); }

float Camera::aspect() const {
  const Screen s = screen();
  // A height of 0 gives 1, which keeps the divisions by aspect() finite.
  return s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 1.0f;
}

float Camera::tanHalfFov() const { return std::tan(glm::radians(fieldOfView) * 0.5f); }

Vec3 Camera::worldToViewportPoint(const Vec3& world) const {
  const Transform& t = transform();
  const Vec3 local = glm::inverse(t.rotation()) * (world - t.position());
  const float depth = local.z;
  if (std::abs(depth) < 1e-6f)
    return Vec3(0.5f, 0.5f, depth);  // on the camera plane: no projection
  const float th = tanHalfFov();
  // With fieldOfView 90, th is 1; at depth 10 and aspect 0.5, local.x = 2.5 gives 0.5 + 0.5 * 2.5
  // / 5 = 0.75. Behind the camera depth is negative and flips x and y, so callers must look at z
  // before they trust the point.
  return Vec3(0.5f + 0.5f * local.x / (depth * th * aspect()), 0.5f + 0.5f * local.y / (depth * th),
              depth);
}

Vec3 Camera::viewportToWorldPoint(const Vec3& viewport) const {
  const Transform& t = transform();
  const float th = tanHalfFov();
  const float depth = viewport.z;
  // The same numbers backwards: (2 * 0.75 - 1) * 1 * 0.5 * 10 = 2.5.
  const Vec3 local((2.0f * viewport.x - 1.0f) * th * aspect() * depth,
                   (2.0f * viewport.y - 1.0f) * th * depth, depth);
  return t.position() + t.rotation() * local;
}

Vec3 Camera::screenToViewportPoint(const Vec3& p) const {
  const Screen s = screen();
  return Vec3(s.width > 0 ? p.x / static_cast<float>(s.width) : 0.0f,
              s.height > 0 ? p.y / static_cast<float>(s.height) : 0.0f, p.z);
}

Vec3 Camera::viewportToScreenPoint(const Vec3& v) const {
  const Screen s = screen();
  return Vec3(v.x * static_cast<float>(s.width), v.y * static_cast<float>(s.height), v.z);
}

Vec3 Camera::worldToScreenPoint(const Vec3& world) const {
  return viewportToScreenPoint(worldToViewportPoint(world));
}

Vec3 Camera::screenToWorldPoint(const Vec3& screen) const {
  return viewportToWorldPoint(screenToViewportPoint(screen));
}

Mat4 Camera::viewMatrix() const {
  const Transform& t = transform();
  const Mat4 cameraToWorld =
      glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  // The flip stands on the left so that it acts last, on camera-space z; on the right it would
  // mirror the world before the camera sees it.
  return glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(cameraToWorld);
}

Mat4 Camera::projectionMatrix() const {
  return glm::perspective(glm::radians(fieldOfView), aspect(), nearClip, farClip);
}

}  // namespace otlak
