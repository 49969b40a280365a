#pragma once
// Keeps the camera at the offset it was authored with from the farmer, catching up with a
// critically damped step after every frame instead of snapping.

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

class CameraFollow : public otlak::Behaviour {
 public:
  // ---- fields, in declaration order ----
  otlak::ObjectRef Target;        // editor: the followed object (the farmer)
  otlak::ObjectRef camTransform;  // editor: the object moved (the camera itself)
  otlak::Vec3 Offset{0.0f};       // camera minus target, local positions, fixed on the first frame
  float SmoothTime = 0.5f;        // editor: time constant of the smoothing, seconds
  otlak::Vec3 velocity{0.0f};     // smoothing state carried from frame to frame

  void start() override;       // takes Offset
  void lateUpdate() override;  // moves camTransform one smoothing step towards Target + Offset

  // One critically damped step from current towards goal over dt seconds, with no speed limit;
  // updates velocity and never overshoots the goal.
  static otlak::Vec3 smoothDamp(const otlak::Vec3& current, const otlak::Vec3& goal,
                                otlak::Vec3& velocity, float smoothTime, float dt);

 private:
  void requireReferences() const;
};
