#pragma once
// What one frame draws, gathered from the scene by SceneCollector and drawn by SceneRenderer and
// HudRenderer. Plain data: the renderer never walks the scene itself, so a bench or a test can
// fill it directly.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "render/ProceduralMesh.h"

namespace otlak::render {

struct MeshInstance {
  Mat4 model{1.0f};  // unit mesh to world (blend-shape scale and offset included)
  Vec4 color{1.0f};  // RGBA 0..1; alpha < 1 is drawn blended after the opaque
  MeshKind kind = MeshKind::Box;
  bool castsShadow = true;  // part of its owner's blob on the ground
  std::uint64_t owner = 0;  // the object whose one shadow it shares (ObjectShadows); 0: none
};

// A soft ellipse on the ground under one object, its radii along world x and z.
struct ShadowBlob {
  Vec3 center{0.0f};  // on the ground plane
  Vec2 radius{1.0f};
  float strength = 0.45f;  // darkness at the centre, 0..1
  // Drawn this far above the ground plane, over every flat piece lying on it.
  static constexpr float kLift = 0.35f;
};

struct CameraView {
  Mat4 view{1.0f};        // world to camera, camera looking down +z (left-handed)
  Mat4 projection{1.0f};  // camera to clip
  Vec3 position{0.0f};
};

// Screen-space drawing, in pixels of the screen the layout was made for (origin top-left, y down:
// the HUD's own convention; HudRenderer scales it to the target).
struct HudRect {
  float x = 0, y = 0, w = 0, h = 0;
};

enum class HudAlign : std::uint8_t { Left, Center, Right };
enum class HudVAlign : std::uint8_t { Top, Middle, Bottom };
// The shape of a filled rectangle item: an Image's sprite names one ("rounded", "circle", "star").
enum class HudShape : std::uint8_t { Plain, Rounded, Circle, Star };

struct HudItem {
  enum class Kind : std::uint8_t { Rect, Text, Slider, Ring } kind = Kind::Rect;
  HudRect rect;
  Vec4 color{1.0f};
  // Text
  std::string text;
  float fontSize = 24.0f;  // pixels
  HudAlign align = HudAlign::Left;
  HudVAlign valign = HudVAlign::Top;
  bool wrap = true;
  Vec4 outline{0.0f};  // a rim round the glyphs; alpha 0: none
  // Rect
  HudShape shape = HudShape::Plain;
  bool dimmed = false;  // the face of a button that is not interactable
  // Slider: fill fraction 0..1, fill colour in `color`, track colour here
  float fraction = 0.0f;
  Vec4 trackColor{0.0f, 0.0f, 0.0f, 0.4f};
  // Ring (the floating stick): centre in rect.x/y, radius in rect.w, knob at knob
  Vec2 knob{0.0f};
};

struct RenderScene {
  CameraView camera;
  Vec4 clearColor{0.55f, 0.78f, 0.95f, 1.0f};                        // sky
  Vec3 lightDirection = glm::normalize(Vec3(-0.35f, -1.0f, 0.45f));  // the way the light travels
  Vec3 lightColor{0.78f, 0.75f, 0.68f};
  Vec3 skyAmbient{0.46f, 0.50f, 0.58f};
  Vec3 groundAmbient{0.30f, 0.28f, 0.22f};
  float groundHeight = 0.0f;  // blob shadows lie on this plane
  std::vector<MeshInstance> meshes;
  std::vector<ShadowBlob> shadows;  // drawn on the ground after the opaque meshes
  std::vector<HudItem> hud;         // in drawing order, back to front
  int screenWidth = 1080;           // the screen the HUD rects were laid out for
  int screenHeight = 1920;
};

// Whether two frames would draw the same picture (a window with nothing moving need not redraw).
bool sameFrame(const RenderScene& a, const RenderScene& b);
// Whether one mesh, shadow or HUD item draws the same in both.
bool same(const MeshInstance& a, const MeshInstance& b);
bool same(const ShadowBlob& a, const ShadowBlob& b);
bool same(const HudItem& a, const HudItem& b);

}  // namespace otlak::render
