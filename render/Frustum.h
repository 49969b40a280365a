#pragma once
// The camera's view volume as six planes, to leave out of a frame what cannot reach a pixel.
// Every procedural mesh fills the unit cube, so an instance is tested as that cube under its model
// matrix: a box (parallelepiped) wholly on the outer side of one plane is not drawn. The test is
// conservative: a box near a corner of the volume may pass although nothing of it shows.

#include <array>
#include <cmath>

#include "engine/core/Math.h"

namespace otlak::render {

class Frustum {
 public:
  // From world to clip space (projection * view), with GL's clip volume -w <= x, y, z <= w.
  explicit Frustum(const Mat4& viewProjection);

  // Whether anything of the unit cube centred on the origin, under `model`, may be inside.
  bool mayContainUnitBox(const Mat4& model) const;
  // Whether anything of the flat ellipse at `center` with radii along world x and z may be inside.
  bool mayContainGroundEllipse(Vec3 center, Vec2 radius) const;

 private:
  std::array<Vec4, 6> planes_;  // inside where dot(plane.xyz, p) + plane.w >= 0
};

// The box in pixels (x and y from the bottom-left corner) round points given in clip space. A
// point at or behind the eye plane projects anywhere: `add` refuses it and leaves the box as it
// was.
struct PixelBounds {
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  bool add(const Vec4& clip, int width, int height);
};

// Whether the unit cube under `model` surely covers no pixel centre of a width x height target
// without multisampling: a mesh inside it then makes no fragment at all (a triangle is filled at
// the pixel centres it covers), so it need not be sent. In front of the eye the cube's picture is
// the box round its projected corners; a margin far above the rasteriser's sub-pixel snapping
// keeps a centre near an edge. False for a cube reaching behind the eye.
bool missesEveryPixelCentre(const Mat4& viewProjection, const Mat4& model, int width, int height);

}  // namespace otlak::render
