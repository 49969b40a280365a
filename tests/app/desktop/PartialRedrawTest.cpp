// A target that keeps its picture is redrawn only where the frame changed
// (FrameRenderer::redrawChangedOnly): after every frame of real levels, with cows moving, hints
// pulsing, pieces spawning and going, the finger steering and the camera following, it holds
// exactly the pixels a whole fresh frame has. Needs GL (skips without it).

#include <gtest/gtest.h>

#if OTLAK_HAS_RENDER

#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/input/InputTimeline.h"
#include "platform/OffscreenGlContext.h"
#include "render/FrameRenderer.h"
#include "render/Framebuffer.h"
#include "support/TestSupport.h"

namespace otlak {
namespace {

struct Case {
  std::string name;
  std::string level;
  std::string events;    // the input timeline's events
  int partFrames;        // at least this many of the 150 frames redraw only a part
  int w = 360, h = 640;  // the smallest phone the HUD is laid out for
  int mostDrawn = 150;   // at most this many frames draw anything
};

class PartialRedraw : public ::testing::TestWithParam<Case> {};

// Pixels that differ between two pictures of the same size.
long long differing(const render::Image& a, const render::Image& b) {
  long long n = 0;
  for (std::size_t i = 0; i < a.rgba.size(); i += 4)
    if (a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] ||
        a.rgba[i + 2] != b.rgba[i + 2] || a.rgba[i + 3] != b.rgba[i + 3])
      ++n;
  return n;
}

TEST_P(PartialRedraw, TheKeptPictureIsAlwaysTheWholeFrame) {
  std::string error, warning;
  auto context = platform::OffscreenGlContext::create(error);
  if (!context) GTEST_SKIP() << error;
  const int w = GetParam().w, h = GetParam().h;
  test::EngineFixture fx;
  fx.engine().input().setScreen(Screen{w, h});
  fx.engine().setOverlaysShown(true);
  fx.engine().loadLevelNow(GetParam().level);
  fx.timeline() = InputTimeline::parse(
      nlohmann::json::parse(R"({"screen": [)" + std::to_string(w) + ", " + std::to_string(h) +
                            R"(], "events": [)" + GetParam().events + "]}"));
  auto partial = render::FrameRenderer::create(fx.engine().assetsDir(), error, warning);
  auto whole = render::FrameRenderer::create(fx.engine().assetsDir(), error, warning);
  ASSERT_TRUE(partial && whole) << error;
  partial->redrawChangedOnly(true);
  auto kept = render::Framebuffer::create(w, h, error);
  ASSERT_TRUE(kept) << error;

  int partFrames = 0;  // frames that redrew some of the picture, not all of it
  int drawnFrames = 0;
  for (int frame = 0; frame < 150; ++frame) {
    fx.frames(1);
    kept->bind();
    const bool drew = partial->renderIfChanged(fx.engine(), w, h);
    if (drew && partial->stats().drawnPixels < w * h) ++partFrames;
    drawnFrames += drew;
    render::Image expected;
    ASSERT_TRUE(whole->renderImage(fx.engine(), w, h, expected, error)) << error;
    const long long off = differing(kept->read(), expected);
    ASSERT_EQ(off, 0) << off << " pixels stale after frame " << frame << " ("
                      << partial->stats().passes << " parts redrawn, "
                      << partial->stats().drawnPixels << " pixels)";
  }
  // And it did redraw less than everything: much of a farm stands still.
  EXPECT_GE(partFrames, GetParam().partFrames);
  EXPECT_LE(drawnFrames, GetParam().mostDrawn);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, PartialRedraw,
    ::testing::Values(Case{"level 1 standing", "level1", "", 140},
                      // A drag on open ground: the ring, the farmer walking, the camera
                      // following, then standing again.
                      Case{"level 1 steered", "level1",
                           R"({"frame": 40, "pointer": "down", "x": 180, "y": 260},
                                     {"frame": 50, "pointer": "move", "x": 230, "y": 320},
                                     {"frame": 70, "pointer": "move", "x": 130, "y": 220},
                                     {"frame": 90, "pointer": "up"})",
                           40},
                      // Cubes spawned from the pool and going back: the list of meshes
                      // grows and shrinks.
                      Case{"the pool demo", "pooldemo",
                           R"({"frame": 5, "key": "S"}, {"frame": 30, "key": "S"},
                                     {"frame": 31, "key": "S"}, {"frame": 80, "key": "S"})",
                           3},
                      // Too small for the HUD: its opaque panel over everything hides the cows
                      // moving and the drag, so after the first frame nothing is redrawn.
                      Case{"level 1 too small for the HUD", "level1",
                           R"({"frame": 40, "pointer": "down", "x": 27, "y": 40},
                                     {"frame": 50, "pointer": "move", "x": 34, "y": 48},
                                     {"frame": 90, "pointer": "up"})",
                           0, 54, 96, 1}),
    test::ByName{});

}  // namespace
}  // namespace otlak

#endif  // OTLAK_HAS_RENDER
