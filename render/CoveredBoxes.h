#pragma once
// What of the flat boxes a farm lies on the boxes drawn over them hide. On a software rasteriser a
// pixel costs the same whether or not the depth test keeps it, and level ground is drawn in layers
// (the ground, the grass over it, paths and pens over that), so most pixels were filled two or
// three times. A box lying under the top face of a box listed after it loses the column that top
// hides from the camera and is drawn as the boxes round that column.
//
// Only axis-aligned opaque boxes take part. A point at height y below a top face at height t is
// hidden when its line to the eye (above t) crosses that face: the face's rectangle grown away from
// the eye by (eye.y - y) / (eye.y - t). The column hidden over the lower box's whole height is the
// part common to those rectangles for its bottom and its top. The upper box comes later in the
// list, so where the two meet in depth it won before and wins now.
//
// Seen from above its footprint a box shows its top face only, so it becomes flat pieces of that
// face (planes): any rectangles round the column, overlapping a little so no seam drops a pixel.
// A box seen from beside shows sides too, so it is cut only where the column crosses it from side
// to side, into at most two boxes whose new sides lie in the column. Edges a piece keeps of the
// box come out at the very same coordinates, so the box's outline stays pixel for pixel.

#include <vector>

#include "render/RenderScene.h"

namespace otlak::render {

inline constexpr float kOpaqueAlpha = 0.999f;  // a mesh less opaque than this is blended

struct DrawnMesh {
  int mesh;    // index in RenderScene::meshes
  Mat4 model;  // the mesh's, or that of a piece of it
  bool flat;   // a piece of a box's top face: the unit plane under `model`
};

class CoveredBoxes {
 public:
  // `visible`: indices of the meshes to draw, in list order. Fills `out` with each of them, a
  // covered box replaced by its uncovered pieces (none when wholly hidden), in the same order.
  // Returns how many meshes were wholly hidden.
  int cut(const RenderScene& scene, const std::vector<int>& visible, std::vector<DrawnMesh>& out);

  struct Rect {  // on the ground plane
    float x0, z0, x1, z1;
  };

 private:
  struct Box {
    Vec3 lo, hi;
  };
  struct Top {
    int at;  // position in `visible`
    Box box;
  };
  std::vector<Top> tops_;  // reused every frame
  std::vector<Rect> rects_, next_;
};

}  // namespace otlak::render
