#pragma once
// Camera: a perspective view from its object's transform (looks along the object's +z, +x right,
// +y up; scale ignored), covering the whole screen. The main camera is the first active object
// tagged "MainCamera" that carries one.
//
// Coordinates: screen points are pixels, origin bottom-left, y up (as the pointer); viewport
// points are 0..1 across the screen, origin bottom-left; in both, z is the depth in world units
// along the camera's forward axis. The screen size is the engine's Input::screen().
// Level fields: "fieldOfView" (vertical, degrees, 60), "near" (0.3), "far" (1000),
// "backgroundColor" (RGBA).

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/scene/Component.h"

namespace otlak {

class Scene;

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;
  float nearClip = 0.3f;
  float farClip = 1000.0f;
  Vec4 backgroundColor{0.5f, 0.75f, 0.95f, 1.0f};

  static Camera* main(Scene& scene);  // null when no active "MainCamera" object has a Camera

  // ---- conversions (Vec3: x, y and depth z) ----
  Vec3 worldToScreenPoint(const Vec3& world) const;
  Vec3 worldToViewportPoint(const Vec3& world) const;
  Vec3 screenToWorldPoint(const Vec3& screen) const;       // depth 0 gives the camera's position
  Vec3 viewportToWorldPoint(const Vec3& viewport) const;   // depth 0 gives the camera's position
  Vec3 screenToViewportPoint(const Vec3& screen) const;    // x / width, y / height, z kept
  Vec3 viewportToScreenPoint(const Vec3& viewport) const;  // x * width, y * height, z kept

  // ---- for the renderer ----
  Screen screen() const;  // the engine's current screen size
  float aspect() const;   // width / height
  // World to OpenGL eye space (x right, y up, looking down -z): the left-handed world turned into
  // GL's right-handed convention, so the image is not mirrored.
  Mat4 viewMatrix() const;
  Mat4 projectionMatrix() const;  // GL clip space, depth -1..1

 private:
  float tanHalfFov() const;
};

}  // namespace otlak
