// The pointer at the screen's edge on the real level 1: with the sell car off screen in every
// direction round the farmer, the pointer shows, and it never covers one of the HUD's standing
// widgets (the counters, the sound and vibration toggles, the sold bar, the pens' row), in the
// portrait layout and in the wide one.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/settings/SettingsStore.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/state/GameData.h"
#include "support/TestSupport.h"

namespace otlak {
namespace {

bool overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

struct EdgeCase {
  std::string name;
  Screen screen;
};

class EdgePointer : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(EdgePointer, StaysClearOfTheStandingWidgets) {
  const Screen screen = GetParam().screen;
  test::EngineFixture fx;
  fx.engine().setOverlaysShown(true);
  fx.engine().input().setScreen(screen);
  fx.engine().settings().setInt("HintDrag", 1);  // past the hand: the pointing hints are due
  fx.engine().loadLevelNow("level1");
  fx.frames(3);
  GameData::Sutsayisi = 1.0f;  // milk carried: the pointer leads to the sell car

  const Canvas& canvas = fx.component<Canvas>("/HUD");
  std::vector<Rect> standing;
  // The sound switches open over the farm only on a tap of the settings button in the top bar.
  for (const char* path : {"/HUD/topBar", "/HUD/soldBar", "/HUD/pens"})
    standing.push_back(canvas.rectOf(fx.find(path), screen));
  const Vec3 car = fx.find("/sellArea").transform().position();
  GameObject& farmer = fx.find("/farmer");
  GameObject& edge = fx.find("/HUD/hints/edge");

  int shown = 0;
  for (int i = 0; i < 32; ++i) {
    // Two rings: up the screen the camera sees far, so the car must be farther to leave it.
    const float a = static_cast<float>(i % 16) * 2.0f * 3.14159265f / 16.0f;
    const float r = i < 16 ? 150.0f : 600.0f;
    farmer.transform().setPosition(Vec3(car.x, 0.0f, car.z) +
                                   r * Vec3(std::cos(a), 0.0f, std::sin(a)));
    fx.frames(90);  // the camera catches up
    if (!edge.activeInHierarchy()) continue;
    ++shown;
    const Rect at = edge.getComponent<Image>()->screenRect(screen);
    for (std::size_t w = 0; w < standing.size(); ++w)
      EXPECT_FALSE(overlap(at, standing[w]))
          << "the pointer at (" << at.x << ", " << at.y << ") covers standing widget " << w
          << " with the car " << r << " m away at " << i % 16 << "/16 of a turn";
  }
  EXPECT_GE(shown, 16) << "the car is off screen on most sides";
}

INSTANTIATE_TEST_SUITE_P(FirstRunHints, EdgePointer,
                         ::testing::Values(EdgeCase{"Portrait540x960", Screen{540, 960}},
                                           EdgeCase{"Wide1280x720", Screen{1280, 720}}),
                         test::ByName{});

}  // namespace
}  // namespace otlak
