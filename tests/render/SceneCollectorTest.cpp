// What the renderer gathers from a scene for one frame, without GL: one mesh instance per drawn
// MeshRenderer at its world transform with the blend shape applied, the particles as small boxes,
// the camera, and the HUD items — the widgets' rectangles turned into top-left pixels on each of
// the phone shapes we meet, a button's face drawn once, the GUI labels on top, and the steering
// ring under a finger held off the buttons.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/MeshRenderer.h"
#include "engine/graphics/ParticleEffect.h"
#include "engine/level/Registry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Gui.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "render/RenderScene.h"
#include "render/SceneCollector.h"
#include "support/TestSupport.h"

namespace {

// One label of the immediate-mode GUI at a fixed place.
class HudTestLabel : public otlak::Behaviour {
 public:
  // The area's corner (10, 20) and the font size 30 are read back as the last HUD item in the
  // widget test, so changing them here means changing them there.
  void onGui(otlak::Gui& gui) override {
    otlak::GuiStyle style;
    style.fontSize = 30;
    gui.beginArea(otlak::Rect{10, 20, 200, 100});
    gui.label("gui label", style);
    gui.endArea();
  }
};

}  // namespace

// Listed in tests/render/SuiteModules.cpp.
void registerHudTestLabel(otlak::Registry& registry) { registry.add<HudTestLabel>("HudTestLabel"); }

namespace otlak::render {
namespace {

// A single object, not a whole scene: the tests splice it in as the first entry of an "objects"
// array and add the comma themselves when more objects follow.
const char* kCamera = R"({"name": "cam", "tag": "MainCamera", "position": [0, 10, -10],
  "rotation": [45, 0, 0], "components": [{"type": "Camera"}]})";

// Uses a new collector for each call, so nothing remembered from an earlier frame can reach the
// result. That makes it the reference for a collector that is kept.
RenderScene gather(test::EngineFixture& fx, int width, int height) {
  RenderScene out;
  SceneCollector collector;
  collector.collect(fx.engine(), width, height, out);
  return out;
}

// The length of a matrix's first three columns is the scale along each axis, whatever the
// rotation. Signs are lost, so a mirrored box measures the same as a plain one.
Vec3 columnLengths(const Mat4& m) {
  return {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
}

// Compares by the distance between the two vectors, one tolerance for all three axes together, and
// prints both on failure.
void expectNear(Vec3 actual, Vec3 expected, const std::string& what) {
  EXPECT_LT(glm::length(actual - expected), 1e-4f)
      << what << ": (" << actual.x << ", " << actual.y << ", " << actual.z << ") instead of ("
      << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

TEST(SceneCollector, OneInstancePerDrawnMeshRendererAtItsWorldTransformWithItsBlendShape) {
  test::EngineFixture fx;
  fx.engine().input().setScreen(Screen{540, 960});
  fx.load(std::string(R"({"objects": [)") + kCamera + R"(,
    {"name": "parent", "position": [2, 0, 0], "scale": [2, 2, 2], "children": [
      {"name": "box", "position": [1, 0, 0], "components": [
        {"type": "MeshRenderer", "mesh": "box", "color": [1, 0, 0, 1]}]}]},
    {"name": "trough", "position": [0, 1, 4], "components": [
      {"type": "MeshRenderer", "mesh": "cylinder", "color": [0, 0, 1, 1], "morphScale": [1, 0.1, 1],
       "morphOffset": [0, 1, 0], "morphColor": [1, 1, 1, 1]}]},
    {"name": "hidden", "active": false, "components": [{"type": "MeshRenderer", "mesh": "sphere"}]},
    {"name": "switchedOff", "components": [{"type": "MeshRenderer", "mesh": "cone"}]}
  ]})");
  // Weights run to 100, so 50 is half way. Position y goes from 1 to 1 + 0.5 * 1 = 1.5, scale y
  // from 1 to (1 + 0.1) / 2 = 0.55, and blue mixed with white gives (0.5, 0.5, 1).
  fx.component<MeshRenderer>("/trough").setBlendShapeWeight(0, 50.0f);
  // Turns off the renderer while its object stays active, the opposite of "hidden", whose object
  // is inactive. Both ways of not drawing must be respected.
  fx.component<MeshRenderer>("/switchedOff").setEnabled(false);
  fx.frames(1);
  const RenderScene scene = gather(fx, 540, 960);

  // Must stop the test on a wrong count, because the lines below index both meshes.
  ASSERT_EQ(scene.meshes.size(), 2u) << "neither the inactive object nor the disabled renderer";
  // The order of the meshes is not part of what is tested, so the box is looked up by its kind.
  const MeshInstance& box =
      scene.meshes[0].kind == MeshKind::Box ? scene.meshes[0] : scene.meshes[1];
  // Compares addresses to take whichever element the box did not.
  const MeshInstance& trough = &box == &scene.meshes[0] ? scene.meshes[1] : scene.meshes[0];
  EXPECT_EQ(box.kind, MeshKind::Box);
  // The parent stands at x 2 and doubles its child's local offset of 1: 2 + 2 * 1 = 4.
  expectNear(Vec3(box.model[3]), Vec3(4, 0, 0), "the box under its scaled parent");
  expectNear(columnLengths(box.model), Vec3(2, 2, 2), "the box's scale");
  EXPECT_EQ(box.color, Vec4(1, 0, 0, 1));

  EXPECT_EQ(trough.kind, MeshKind::Cylinder);
  expectNear(Vec3(trough.model[3]), Vec3(0, 1.5f, 4), "half the morph offset");
  expectNear(columnLengths(trough.model), Vec3(1, 0.55f, 1), "half way to the morph scale");
  EXPECT_EQ(trough.color, Vec4(0.5f, 0.5f, 1, 1));
  EXPECT_NE(box.owner, trough.owner) << "two objects, two shadows";
}

// A collector kept from frame to frame reuses a part's matrix while nothing above it moved: after
// any change, on any level of the hierarchy, it still places every mesh exactly as a fresh one.
TEST(SceneCollector, AKeptCollectorPlacesEveryMeshAsAFreshOneAfterEachChange) {
  test::EngineFixture fx;
  fx.engine().input().setScreen(Screen{540, 960});
  fx.load(std::string(R"({"objects": [)") + kCamera + R"(,
    {"name": "root", "position": [2, 0, 0], "children": [
      {"name": "arm", "position": [1, 0, 0], "scale": [2, 1, 1], "children": [
        {"name": "hand", "position": [0, 1, 0], "components": [
          {"type": "MeshRenderer", "mesh": "box", "morphScale": [1, 0.1, 1],
           "morphOffset": [0, 1, 0]}]}]},
      {"name": "body", "components": [{"type": "MeshRenderer", "mesh": "capsule"}]}]},
    {"name": "other", "position": [-3, 0, 0]}
  ]})");
  // These references are taken by path before any change. The hand later moves to another parent,
  // after which its old path would no longer find it.
  Transform& root = fx.find("/root").transform();
  Transform& arm = fx.find("/root/arm").transform();
  Transform& hand = fx.find("/root/arm/hand").transform();
  MeshRenderer& handMesh = fx.component<MeshRenderer>("/root/arm/hand");
  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  // The changes add up, since the scene is never reset, and their order matters: the last two are
  // about the hand after its move. Moving the old parent must then leave it in place, and moving
  // the new one must carry it along. The opening "nothing" case checks plain reuse.
  const Change changes[] = {
      {"nothing", [] {}},
      {"the root moved", [&] { root.setLocalPosition(Vec3(2, 0, 1)); }},
      {"the middle turned", [&] { arm.setLocalRotation(quatFromEuler(Vec3(0, 30, 0))); }},
      {"the middle grew", [&] { arm.setLocalScale(Vec3(2, 3, 1)); }},
      {"the hand moved", [&] { hand.setLocalPosition(Vec3(0, 2, 0)); }},
      {"the blend shape", [&] { handMesh.setBlendShapeWeight(0, 40.0f); }},
      {"the hand moved to another parent",
       [&] { hand.setParent(&fx.find("/other").transform(), false); }},
      {"its old parent moved", [&] { arm.setLocalPosition(Vec3(5, 0, 0)); }},
      {"its new parent moved",
       [&] { fx.find("/other").transform().setLocalPosition(Vec3(0, 4, 0)); }},
  };
  // The same collector and the same output scene serve every round, so collect has to replace what
  // the scene held; appended meshes would fail the size check below.
  SceneCollector kept;
  RenderScene scene;
  // Gathers once before the first change, so that the kept collector already has matrices to reuse
  // when the loop starts.
  kept.collect(fx.engine(), 540, 960, scene);
  for (const Change& c : changes) {
    c.apply();
    fx.frames(1);
    kept.collect(fx.engine(), 540, 960, scene);
    const RenderScene fresh = gather(fx, 540, 960);
    ASSERT_EQ(scene.meshes.size(), fresh.meshes.size()) << c.what;
    // Exact equality, with no tolerance: a reused matrix must equal the one computed anew from the
    // same transforms.
    for (std::size_t i = 0; i < fresh.meshes.size(); ++i)
      EXPECT_TRUE(scene.meshes[i].model == fresh.meshes[i].model) << c.what << ", mesh " << i;
  }
}

// The scene has no mesh renderers, so the five meshes, and the lack of any shadow, can come only
// from the particles.
TEST(SceneCollector, ParticlesAreSmallBoxesThatCastNoShadow) {
  test::EngineFixture fx;
  fx.load(std::string(R"({"objects": [)") + kCamera + R"(,
    {"name": "burst", "position": [1, 2, 3], "components": [{"type": "ParticleEffect", "count": 5,
     "size": 0.3, "gravity": [0, 0, 0], "lifetime": 2, "color": [1, 0.5, 0, 1]}]}]})");
  auto& fxc = fx.component<ParticleEffect>("/burst");
  fxc.play();
  // Three frames of a two-second lifetime: long enough for the colour to begin fading, short
  // enough for all five particles to be alive.
  fx.frames(3);
  const RenderScene scene = gather(fx, 1080, 1920);
  ASSERT_EQ(scene.meshes.size(), 5u);
  ASSERT_EQ(fxc.particles().size(), 5u);
  // Meshes and particles are paired by index, so the collector must keep the effect's own order.
  for (std::size_t i = 0; i < 5; ++i) {
    const MeshInstance& m = scene.meshes[i];
    const Particle& p = fxc.particles()[i];
    EXPECT_EQ(m.kind, MeshKind::Box);
    EXPECT_FALSE(m.castsShadow);
    expectNear(Vec3(m.model[3]), p.position, "particle " + std::to_string(i));
    expectNear(columnLengths(m.model), Vec3(0.3f), "particle size");
    // The expected colour is asked of the effect rather than worked out here, so the test does not
    // depend on the fading curve; the next line checks only that fading has begun.
    EXPECT_EQ(m.color, fxc.particleColor(p));
    EXPECT_LT(m.color.w, 1.0f) << "fading with age";
  }
  EXPECT_TRUE(scene.shadows.empty());
}

TEST(SceneCollector, TheCameraIsTheMainOneWithTheTargetsShapeOrAFramingOneWithout) {
  test::EngineFixture fx;
  fx.engine().input().setScreen(Screen{540, 960});
  fx.load(std::string(R"({"objects": [)") + kCamera + "]}");
  fx.frames(1);
  Camera& cam = fx.component<Camera>("/cam");

  const RenderScene same = gather(fx, 540, 960);
  // The target has the same shape as the engine's screen, so both matrices must be the camera's
  // own, unchanged.
  EXPECT_EQ(same.camera.view, cam.viewMatrix());
  EXPECT_EQ(same.camera.projection, cam.projectionMatrix());
  expectNear(same.camera.position, Vec3(0, 10, -10), "camera position");
  EXPECT_EQ(same.clearColor, cam.backgroundColor);

  // A target of another shape (a supersized or landscape picture) keeps its own aspect.
  const RenderScene wide = gather(fx, 960, 540);
  EXPECT_EQ(wide.camera.view, cam.viewMatrix());
  // In a perspective matrix [1][1] holds the vertical focal factor and [0][0] the same factor
  // divided by the aspect, so their quotient is the aspect: 960 / 540, about 1.78. The engine's
  // screen is still 540x960 here.
  EXPECT_NEAR(wide.camera.projection[1][1] / wide.camera.projection[0][0], 960.0f / 540.0f, 1e-4f);
  EXPECT_FLOAT_EQ(wide.camera.projection[1][1], same.camera.projection[1][1])
      << "the same vertical field of view";

  // A second engine with no camera at all: the collector must still supply a view to draw with.
  test::EngineFixture empty;
  empty.load(R"({"objects": []})");
  empty.frames(1);
  const RenderScene framing = gather(empty, 540, 960);
  expectNear(framing.camera.position, Vec3(0, 12, -12), "above and behind the origin");
  EXPECT_TRUE(framing.meshes.empty());
}

// A HUD: a bar across the top with a money label in its left half, a dimmed round buy button
// (its Image is its face) at the bottom left, a button with no Image at the bottom right, and a
// slider on the left middle.
const char* kHud = R"({"objects": [
  {"name": "gui", "components": [{"type": "HudTestLabel"}]},
  {"name": "hud", "components": [{"type": "Canvas", "referenceResolution": [1080, 1920]}], "children": [
    {"name": "bar", "components": [
      {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1], "size": [0, 200]},
      {"type": "Image", "color": [0, 0, 0.2, 1], "sprite": "rounded"}], "children": [
      {"name": "money", "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0.5, 1], "size": [0, 0]},
        {"type": "Text", "text": "8888", "fontSize": 60, "alignment": "LowerRight"}]}]},
    {"name": "buy", "tag": "Button", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "offset": [40, 40], "size": [300, 120]},
      {"type": "Image", "color": [0.2, 0.3, 0.8, 1], "sprite": "circle"},
      {"type": "Button", "interactable": false}]},
    {"name": "plain", "tag": "Button", "components": [
      {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "offset": [-40, 40], "size": [300, 120]},
      {"type": "Button"}]},
    {"name": "bag", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5], "offset": [40, 0], "size": [400, 40]},
      {"type": "Slider", "maxValue": 10, "value": 2.5, "fillColor": [0, 1, 0, 1]}]}
  ]}]})";

// One screen size to run the HUD test on, with the name that labels it in the results.
struct Shape {
  std::string name;
  int width, height;
};
// GoogleTest finds this by argument type and prints the name in its messages instead of the
// struct's raw bytes.
void PrintTo(const Shape& s, std::ostream* os) { *os << s.name; }

// The comparisons are strict, so rectangles that only touch do not overlap: one ending at x 200
// and another starting there are apart.
bool overlap(const HudRect& a, const HudRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

class SceneCollectorHud : public ::testing::TestWithParam<Shape> {};

TEST_P(SceneCollectorHud, WidgetsBecomeItemsInTopLeftPixelsInsideTheScreen) {
  const Shape& shape = GetParam();
  test::EngineFixture fx;
  // One size serves for the engine's screen, the gathered target and the expected rectangles; the
  // comparisons below hold only while the three agree.
  const Screen screen{shape.width, shape.height};
  fx.engine().input().setScreen(screen);
  fx.load(kHud);
  fx.frames(1);
  const RenderScene scene = gather(fx, shape.width, shape.height);
  EXPECT_EQ(scene.screenWidth, shape.width);
  EXPECT_EQ(scene.screenHeight, shape.height);

  // Listed in the order the items are expected in the HUD, a parent before its child, because the
  // loop pairs path i with item i.
  const char* paths[] = {"/hud/bar", "/hud/bar/money", "/hud/buy", "/hud/plain", "/hud/bag"};
  ASSERT_EQ(scene.hud.size(), std::size(paths) + 1) << "a button's face once, and the GUI label";
  const float W = static_cast<float>(shape.width), H = static_cast<float>(shape.height);
  for (std::size_t i = 0; i < std::size(paths); ++i) {
    SCOPED_TRACE(paths[i]);
    const HudItem& item = scene.hud[i];
    const Rect r = fx.find(paths[i]).getComponent<Widget>()->screenRect(screen);
    EXPECT_NEAR(item.rect.x, r.x, 1e-3f);
    // Widget rectangles count y from the bottom and HUD items from the top, so the item's y is the
    // distance down to the widget's upper edge. On a 960 high screen a widget at y 40 and 120 high
    // starts at 960 - 40 - 120 = 800.
    EXPECT_NEAR(item.rect.y, H - r.y - r.height, 1e-3f) << "counted from the top";
    EXPECT_NEAR(item.rect.w, r.width, 1e-3f);
    EXPECT_NEAR(item.rect.h, r.height, 1e-3f);
    // Half a pixel of slack on each side leaves room for rounding at the screen's edges.
    EXPECT_GE(item.rect.x, -0.5f);
    EXPECT_GE(item.rect.y, -0.5f);
    EXPECT_LE(item.rect.x + item.rect.w, W + 0.5f);
    EXPECT_LE(item.rect.y + item.rect.h, H + 0.5f);
    EXPECT_GT(item.rect.w * item.rect.h, 0.0f);
  }
  // The names follow the order of the paths above, with the GUI label last.
  const HudItem &bar = scene.hud[0], &money = scene.hud[1], &buy = scene.hud[2],
                &plain = scene.hud[3], &bag = scene.hud[4], &label = scene.hud[5];
  // Where each sits: the bar along the top edge, the buttons in the bottom corners.
  const float scale = fx.component<Canvas>("/hud").scaleFactor(screen);
  EXPECT_NEAR(bar.rect.y, 0.0f, 0.01f);
  EXPECT_NEAR(bar.rect.w, W, 0.01f);
  // Offsets are given in the canvas's reference units, so the 40 becomes 40 * scale pixels on the
  // actual screen.
  EXPECT_NEAR(buy.rect.x, 40 * scale, 0.01f);
  EXPECT_NEAR(buy.rect.y + buy.rect.h, H - 40 * scale, 0.01f);
  // The pivot is the button's lower right corner, so its right edge, not its left, lies the offset
  // away from the screen's side.
  EXPECT_NEAR(plain.rect.x + plain.rect.w, W - 40 * scale, 0.01f);
  // Nothing overlaps but the label on its own bar.
  for (std::size_t i = 0; i < 5; ++i)
    for (std::size_t j = i + 1; j < 5; ++j) {
      // The money label is the bar's child and fills its left half, so this pair is meant to
      // overlap. The GUI label is left out by the loop's bound of 5.
      if (i == 0 && j == 1) continue;
      EXPECT_FALSE(overlap(scene.hud[i].rect, scene.hud[j].rect)) << paths[i] << ", " << paths[j];
    }

  EXPECT_EQ(bar.kind, HudItem::Kind::Rect);
  EXPECT_EQ(bar.shape, HudShape::Rounded);
  EXPECT_FALSE(bar.dimmed);
  EXPECT_EQ(money.kind, HudItem::Kind::Text);
  EXPECT_EQ(money.text, "8888");
  EXPECT_FLOAT_EQ(money.fontSize, fx.component<Text>("/hud/bar/money").pixelFontSize(screen));
  // The single "LowerRight" setting is split into a horizontal and a vertical alignment.
  EXPECT_EQ(money.align, HudAlign::Right);
  EXPECT_EQ(money.valign, HudVAlign::Bottom);
  EXPECT_EQ(buy.kind, HudItem::Kind::Rect);
  EXPECT_EQ(buy.shape, HudShape::Circle);
  // The colour stays as authored although the button is dimmed: dimming travels as a separate
  // flag.
  EXPECT_EQ(buy.color, Vec4(0.2f, 0.3f, 0.8f, 1));
  EXPECT_TRUE(buy.dimmed) << "not interactable";
  EXPECT_EQ(plain.kind, HudItem::Kind::Rect);
  EXPECT_EQ(plain.shape, HudShape::Rounded) << "the default face of a button without an Image";
  EXPECT_FALSE(plain.dimmed);
  EXPECT_EQ(bag.kind, HudItem::Kind::Slider);
  // The value 2.5 of a maximum of 10 fills a quarter.
  EXPECT_FLOAT_EQ(bag.fraction, 0.25f);
  EXPECT_EQ(bag.color, Vec4(0, 1, 0, 1));
  // The GUI label already counts from the top-left, on top of every canvas.
  EXPECT_EQ(label.kind, HudItem::Kind::Text);
  EXPECT_EQ(label.text, "gui label");
  // The same numbers are expected on all four screens, so the label's place is neither flipped nor
  // scaled by the canvas.
  EXPECT_FLOAT_EQ(label.rect.x, 10.0f);
  EXPECT_FLOAT_EQ(label.rect.y, 20.0f);
  EXPECT_FLOAT_EQ(label.fontSize, 30.0f);
  EXPECT_FALSE(label.wrap);
}

// Three upright screens and one lying on its side; 844x390 is 390x844 turned, where the canvas has
// far less height to fit in.
INSTANTIATE_TEST_SUITE_P(Phones, SceneCollectorHud,
                         ::testing::Values(Shape{"360x640", 360, 640}, Shape{"390x844", 390, 844},
                                           Shape{"540x960", 540, 960}, Shape{"844x390", 844, 390}),
                         test::ByName{});

// Queues a pointer event for the next frame run.
void pointer(test::EngineFixture& fx, InputTimeline::Event::Kind kind, float x, float y) {
  // The event is stamped with the current frame count, so it has to be queued before the
  // fx.frames(1) call that should see it.
  InputTimeline::Event e;
  e.frame = fx.engine().time().frameCount();
  e.kind = kind;
  e.hasPosition = true;
  e.position = Vec2(x, y);
  fx.timeline().add(e);
}

TEST(SceneCollector, TheRingFollowsAFingerHeldOffTheButtonsWithItsKnobKeptOnTheRing) {
  using Kind = InputTimeline::Event::Kind;
  test::EngineFixture fx;
  fx.engine().input().setScreen(Screen{540, 960});
  fx.load(kHud);
  SceneCollector collector;
  RenderScene scene;
  // Gathers afresh at each call and returns a pointer into scene.hud, or null when there is no
  // ring. The next call refills that list, so a pointer from an earlier call must not be used
  // after it.
  const auto ringOf = [&]() -> const HudItem* {
    collector.collect(fx.engine(), 540, 960, scene);
    for (const HudItem& item : scene.hud)
      if (item.kind == HudItem::Kind::Ring) return &item;
    return nullptr;
  };
  // 0.09 * 540 = 48.6 pixels, 540 being both the width and the shorter side of this screen.
  const float radius = 0.09f * 540;

  pointer(fx, Kind::Down, 270, 300);  // pointer pixels count from the bottom-left
  fx.frames(1);
  const HudItem* ring = ringOf();
  ASSERT_NE(ring, nullptr);
  // A ring uses its rectangle differently from the other items: x and y are its centre, where the
  // finger went down, and w is its radius.
  EXPECT_FLOAT_EQ(ring->rect.x, 270);
  EXPECT_FLOAT_EQ(ring->rect.y, 960 - 300);
  EXPECT_FLOAT_EQ(ring->rect.w, radius);
  EXPECT_EQ(ring->knob, Vec2(270, 660));
  EXPECT_EQ(&scene.hud.back(), ring) << "drawn last, over the HUD";

  // The finger is now 20 pixels from the centre, less than the radius of 48.6.
  pointer(fx, Kind::Move, 290, 300);  // inside the ring: the knob is under the finger
  fx.frames(1);
  ring = ringOf();
  ASSERT_NE(ring, nullptr);
  EXPECT_EQ(ring->knob, Vec2(290, 660));

  // 200 pixels from the centre is past the rim, so the knob stops at x 270 + 48.6 = 318.6. The
  // ring's centre has not followed the finger.
  pointer(fx, Kind::Move, 470, 300);  // beyond it: the knob stays on the rim, towards the finger
  fx.frames(1);
  ring = ringOf();
  ASSERT_NE(ring, nullptr);
  EXPECT_NEAR(ring->knob.x, 270 + radius, 1e-3f);
  EXPECT_NEAR(ring->knob.y, 660, 1e-3f);

  pointer(fx, Kind::Up, 470, 300);
  fx.frames(1);
  EXPECT_EQ(ringOf(), nullptr) << "gone with the finger";

  // The screen is half the reference resolution both ways, so the button covers x 20 to 170 and y
  // 20 to 80. It takes the press even though it is not interactable.
  pointer(fx, Kind::Down, 60, 40);  // on the buy button: a click, not a drag
  fx.frames(1);
  EXPECT_EQ(ringOf(), nullptr);
  // Moves to the very point where the first press brought up a ring: what counts is where the
  // finger went down, not where it is now.
  pointer(fx, Kind::Move, 270, 300);
  fx.frames(1);
  EXPECT_EQ(ringOf(), nullptr) << "dragging off a button does not start steering";
}

}  // namespace
}  // namespace otlak::render
