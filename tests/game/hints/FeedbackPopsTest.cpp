// The feedback overlays on the real level 1, driven by the game's own events: a bottle sold at the
// sell car pops "+5" over the car and sends a coin to the money counter, whose number bounces when
// it lands (its rectangle stays, so the HUD's layout never changes); a catch at the pond pops "+6"
// over the farmer; a claimed reward pops "+100" at the counter with a burst of stars. Each goes
// away after its lifetime. With the overlays not shown (headless runs without --hints) none of it
// ever appears.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/graphics/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/hints/FeedbackPops.h"
#include "game/state/GameData.h"
#include "support/TestSupport.h"

namespace otlak {
namespace {

const Screen kScreen{540, 960};

class FeedbackPopsTest : public ::testing::Test {
 protected:
  explicit FeedbackPopsTest(bool shown = true) {
    fx.engine().setOverlaysShown(shown);
    fx.engine().input().setScreen(kScreen);
    fx.engine().loadLevelNow("level1");
    fx.frames(3);
  }

  // Texts of the "+N" labels on screen now.
  std::vector<std::string> popTexts() {
    std::vector<std::string> out;
    for (int i = 0; i < 6; ++i) {
      GameObject& p = fx.find("/HUD/hints/pops/pop" + std::to_string(i));
      if (p.activeInHierarchy()) out.push_back(p.getComponent<Text>()->text);
    }
    return out;
  }
  int shownOf(const std::string& kind, int n) {
    int shown = 0;
    for (int i = 0; i < n; ++i)
      shown += fx.find("/HUD/hints/pops/" + kind + std::to_string(i)).activeInHierarchy();
    return shown;
  }
  int coins() { return shownOf("coin", 8); }
  int stars() { return shownOf("star", 10); }
  int counterSize() { return fx.component<Text>("/HUD/topBar/money/moneyText").fontSize; }
  // Where a shown pop sits on the screen (pixels, origin bottom-left).
  Vec2 popCentre() {
    for (int i = 0; i < 6; ++i) {
      GameObject& p = fx.find("/HUD/hints/pops/pop" + std::to_string(i));
      if (p.activeInHierarchy()) return p.getComponent<Text>()->screenRect(kScreen).center();
    }
    ADD_FAILURE() << "no pop shown";
    return Vec2(0.0f);
  }
  Vec2 onScreen(const std::string& path, float above) {
    const Vec3 p =
        Camera::main(fx.scene())
            ->worldToScreenPoint(fx.find(path).transform().position() + Vec3(0.0f, above, 0.0f));
    return Vec2(p.x, p.y);
  }
  void standAt(Vec3 at) {
    fx.find("/farmer").transform().setPosition(at);
    fx.find("/farmer").transform().setRotation(kIdentityRotation);
  }
  // Runs frames until `done` holds, at most `seconds`; the frames it took.
  template <class F>
  int until(F done, float seconds) {
    int n = 0;
    while (!done() && n < static_cast<int>(seconds * 60.0f)) fx.frames(1), ++n;
    EXPECT_TRUE(done()) << "not within " << seconds << " s";
    return n;
  }

  test::EngineFixture fx;
};

TEST_F(FeedbackPopsTest, ASaleAtTheCarPopsItsMoneyThereAndACoinBouncesTheCounter) {
  const int rest = counterSize();
  EXPECT_TRUE(popTexts().empty());
  standAt(fx.find("/sellArea").transform().position());
  fx.seconds(2.0f);  // the camera settles on him: the pops live in screen space
  GameData::Sutsayisi = 2.0f;
  until([] { return GameData::Satilansut.value() >= 1; }, 2.0f);
  fx.frames(1);  // the pop follows the sale within the frame after it
  EXPECT_EQ(popTexts(), std::vector<std::string>{"+5"});
  EXPECT_EQ(coins(), 1);
  const Vec2 car = onScreen("/sellcar", 14.0f);
  EXPECT_LT(glm::distance(popCentre(), car), 10.0f) << "the pop starts over the sell car";

  // The second bottle 0.15 s later pops its own "+5".
  until([] { return GameData::Satilansut.value() >= 2; }, 1.0f);
  fx.frames(1);
  EXPECT_EQ(popTexts(), (std::vector<std::string>{"+5", "+5"}));
  EXPECT_EQ(GameData::Money.value(), 10);

  // The first coin lands 0.6 s after its sale and the counter swells, then rests again.
  const int landed = until([&] { return counterSize() > rest; }, 1.0f);
  EXPECT_GE(landed, 20) << "the coin flies a while before it lands";
  fx.seconds(1.2f);
  EXPECT_TRUE(popTexts().empty()) << "a pop lives under a second";
  EXPECT_EQ(coins(), 0);
  EXPECT_EQ(counterSize(), rest);
  EXPECT_EQ(fx.component<RectTransform>("/HUD/topBar/money").size, Vec2(262.0f, 112.0f));
  EXPECT_EQ(fx.component<FeedbackPops>("/hints").livePops(), 0);
}

TEST_F(FeedbackPopsTest, ACatchAtThePondPopsItsUnitsOverTheFarmer) {
  // Just south of the pond at (-100, 92), facing it (north): the rod reaches the water.
  GameData::Otsayisi = 0.0f;
  standAt(Vec3(-100.0f, 5.0f, 63.0f));
  fx.seconds(0.5f);
  ASSERT_EQ(GameData::Levelotsayisi.value(), 0.0f) << "the first catch takes a while";
  until([] { return GameData::Levelotsayisi.value() > 0.0f; }, 5.0f);
  EXPECT_LE(until([&] { return !popTexts().empty(); }, 0.1f), 1) << "at once or the next frame";
  ASSERT_EQ(popTexts(), std::vector<std::string>{"+6"});
  EXPECT_LT(glm::distance(popCentre(), onScreen("/farmer", 12.0f)), 10.0f);
  EXPECT_EQ(coins(), 0) << "no money for a catch";
  fx.seconds(1.0f);
  EXPECT_TRUE(popTexts().empty()) << "gone before the next catch, 1.2 s after the first";
  until([] { return GameData::Levelotsayisi.value() >= 12.0f; }, 1.0f);
  fx.frames(1);
  EXPECT_EQ(popTexts(), std::vector<std::string>{"+6"});
}

TEST_F(FeedbackPopsTest, AClaimedRewardPopsAtTheCounterWithABurstOfStars) {
  GameData::Hayvan1 = 0;  // pen 1 fed: task 1 reached, its page opens
  fx.frames(2);
  EXPECT_TRUE(popTexts().empty());
  Button* claim = nullptr;
  for (Button* b : fx.scene().findObjectsOfType<Button>())
    if (b->onClick.method == "GetReward") claim = b;
  ASSERT_NE(claim, nullptr);
  ASSERT_TRUE(claim->interactable);
  const int money = GameData::Money.value();
  claim->click();
  fx.frames(1);
  EXPECT_EQ(GameData::Money.value(), money + 100);
  EXPECT_EQ(popTexts(), std::vector<std::string>{"+100"});
  EXPECT_EQ(stars(), 10);
  const Canvas& hud = fx.component<Canvas>("/HUD");
  const Vec2 counter = hud.rectOf(fx.find("/HUD/topBar/money"), kScreen).center();
  const Vec2 pop = popCentre();  // pixels, y up
  EXPECT_NEAR(pop.x, counter.x, 2.0f);
  EXPECT_GT(counter.y - pop.y, 20.0f) << "just below the money counter";
  EXPECT_LT(counter.y - pop.y, 60.0f) << "just below the money counter";
  fx.seconds(0.6f);
  EXPECT_EQ(stars(), 0) << "a burst lasts about half a second";
  fx.seconds(0.4f);
  EXPECT_TRUE(popTexts().empty());
}

class FeedbackPopsHidden : public FeedbackPopsTest {
 protected:
  FeedbackPopsHidden() : FeedbackPopsTest(false) {}
};

TEST_F(FeedbackPopsHidden, NothingShowsWhileTheOverlaysAreNotShown) {
  const int rest = counterSize();
  GameData::Sutsayisi = 3.0f;
  GameData::Hayvan1 = 0;
  standAt(fx.find("/sellArea").transform().position());
  for (int f = 0; f < 90; ++f) {
    fx.frames(1);
    ASSERT_TRUE(popTexts().empty()) << f;
    ASSERT_EQ(coins() + stars(), 0) << f;
    ASSERT_EQ(counterSize(), rest) << f;
  }
  EXPECT_EQ(GameData::Satilansut.value(), 3) << "the sales themselves happened";
}

// Each 0.2 the bag gains (a cut, as the axe adds it) sends a piece into the bag icon and moves the
// bar under the count a fifth, while the count itself reads whole units as it always did.
TEST_F(FeedbackPopsTest, EveryHitFliesAPieceIntoTheBagAndMovesItsBar) {
  const Slider& bar = fx.component<Slider>("/HUD/topBar/bag/bagFill");
  const Text& count = fx.component<Text>("/HUD/topBar/bag/kupText");
  const struct {
    float bag, bar;
    const char* text;
  } steps[] = {{0.2f, 0.2f, "0 / 60"},  {0.4f, 0.4f, "0 / 60"}, {0.6f, 0.6f, "0 / 60"},
               {0.8f, 0.8f, "0 / 60"},  {1.0f, 0.0f, "1 / 60"}, {1.2f, 0.2f, "1 / 60"},
               {60.0f, 1.0f, "60 / 60"}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.bag);
    GameData::Otsayisi = s.bag;
    fx.frames(1);
    EXPECT_NEAR(bar.value, s.bar, 1e-3f);
    EXPECT_EQ(count.text, s.text);
    EXPECT_GE(shownOf("piece", 6), 1) << "a piece flies for the hit";
    fx.seconds(0.6f);
    EXPECT_EQ(shownOf("piece", 6), 0) << "and has landed in the bag";
  }
}

// A sale whose car stands at a screen's edge (a notch and a home bar taking some of it) pops its
// "+5" wholly inside the safe area, for the whole of its life, on every edge.
TEST(FeedbackPopsEdges, APopNearEachEdgeIsDrawnWhollyInsideTheSafeArea) {
  for (const Screen screen :
       {Screen{540, 960, 0.0f, 24.0f, 60.0f, 40.0f}, Screen{960, 540, 44.0f, 44.0f, 0.0f, 20.0f}}) {
    const Vec2 size(static_cast<float>(screen.width), static_cast<float>(screen.height));
    for (const Vec2 edge : {Vec2(0.99f, 0.5f), Vec2(0.01f, 0.5f), Vec2(0.5f, 0.99f),
                            Vec2(0.5f, 0.01f), Vec2(0.99f, 0.99f), Vec2(0.01f, 0.01f)}) {
      SCOPED_TRACE(::testing::PrintToString(edge) + " of " + std::to_string(screen.width) + "x" +
                   std::to_string(screen.height));
      test::EngineFixture fx;
      fx.engine().setOverlaysShown(true);
      fx.engine().input().setScreen(screen);
      fx.engine().loadLevelNow("level1");
      fx.frames(3);
      // The car where its pop's point (14 above it) is seen at that spot of the screen.
      const Camera& cam = *Camera::main(fx.scene());
      const Vec3 a = cam.screenToWorldPoint(Vec3(edge * size, 10.0f));
      const Vec3 b = cam.screenToWorldPoint(Vec3(edge * size, 200.0f));
      const Vec3 point = a + (b - a) * ((14.0f - a.y) / (b.y - a.y));
      fx.find("/sellcar").transform().setPosition(point - Vec3(0.0f, 14.0f, 0.0f));
      GameData::Satilansut = GameData::Satilansut + 1;
      const Rect safe = fx.component<Canvas>("/HUD").pixelRect(screen);
      int shown = 0;
      for (int f = 0; f < 60; ++f) {
        fx.frames(1);
        for (int i = 0; i < 6; ++i) {
          GameObject& p = fx.find("/HUD/hints/pops/pop" + std::to_string(i));
          if (!p.activeInHierarchy()) continue;
          ++shown;
          const Rect r = p.getComponent<Text>()->screenRect(screen);
          ASSERT_TRUE(r.x >= safe.x - 0.01f && r.y >= safe.y - 0.01f &&
                      r.x + r.width <= safe.x + safe.width + 0.01f &&
                      r.y + r.height <= safe.y + safe.height + 0.01f)
              << "the pop at " << r.x << ", " << r.y << " (" << r.width << " x " << r.height
              << ") leaves the safe area on frame " << f;
        }
      }
      EXPECT_GT(shown, 20);
    }
  }
}

}  // namespace
}  // namespace otlak
