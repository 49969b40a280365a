// Animator: states, normalised time, transitions, rebind, freezing, clips, and bad assets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/scene/Transform.h"
#include "tests/engine/anim/AnimTestSupport.h"

namespace {

using otlak::Animator;
using otlak::Vec3;

// Frame time 1/32 s: exact in binary, so normalised times compare exactly.
constexpr float kDt = 1.0f / 32.0f;

// Idle (0.5 s loop) <-> Run (0.25 s loop) on "kosacakmi"; "pop" plays Scene (0.5 s, once), which
// leaves for "New State" at its end; "hold" enters a one-shot state that never leaves.
const char* kFarmer = R"({
  "parameters": {"kosacakmi": false, "pop": false, "hold": false, "startsTrue": true},
  "defaultState": "Idle",
  "states": [
    {"name": "Run", "length": 0.25},
    {"name": "Idle", "length": 0.5, "loop": true},
    {"name": "Scene", "length": 0.5, "loop": false,
     "tracks": [{"path": "part", "scale": [[0, [0, 0, 0]], [1, [2, 2, 2]]]}]},
    {"name": "New State", "length": 1.0},
    {"name": "Once", "length": 0.5, "loop": false},
    {"name": "Swing", "length": 1.0,
     "tracks": [{"path": "arm/blade", "rotation": [[0, [0, 0, 0]], [0.5, [90, 0, 0]], [1, [0, 0, 0]]],
                 "position": [[0, [0, 1, 0]], [1, [0, 3, 0]]]}]}
  ],
  "transitions": [
    {"from": "Idle", "to": "Run", "when": {"kosacakmi": true}},
    {"from": "Run", "to": "Idle", "when": {"kosacakmi": false}},
    {"from": "*", "to": "Scene", "when": {"pop": true}},
    {"from": "Scene", "to": "New State", "exitTime": 1.0},
    {"from": "Idle", "to": "Once", "when": {"hold": true}}
  ]
})";

// The child names match the track paths in kFarmer, "part" and "arm/blade", which are relative to
// the Animator's object. The authored pose here (part at scale 1, blade at height 1 and turned 10
// degrees about z) is what the tests expect back once a clip stops keying those parts.
const char* kLevel = R"({"objects": [
  {"name": "farmer", "components": [{"type": "Animator", "controller": "test_farmer"}], "children": [
    {"name": "part", "scale": [1, 1, 1]},
    {"name": "arm", "children": [{"name": "blade", "position": [0, 1, 0], "rotation": [0, 0, 10]}]}]}]})";

class AnimatorTest : public ::testing::Test {
 protected:
  otlak::test::AnimFixture af;
  // The controller file goes to disk before the level loads, because the level names "test_farmer"
  // and the Animator has to find it.
  void SetUp() override {
    af.controller("test_farmer", kFarmer);
    af.fx->load(kLevel);
  }
  Animator& anim() { return af.fx->component<Animator>("/farmer"); }
  otlak::Transform& tr(const std::string& path) { return af.fx->find(path).transform(); }
  void frames(int n) { af.fx->frames(n, kDt); }
};

// With kDt at 1/32 s, 8 frames are 0.25 s, half of Idle's 0.5 s, and 48 frames are 1.5 s, which
// reads as 3.0. The fraction is the place within the cycle, and the whole part is never wrapped
// away.
TEST_F(AnimatorTest, NormalisedTimeCountsCyclesInItsWholePart) {
  EXPECT_EQ(anim().currentStateName(), "Idle");
  EXPECT_EQ(anim().normalizedTime(), 0.0f);
  frames(8);  // 0.25 s of a 0.5 s state
  EXPECT_EQ(anim().normalizedTime(), 0.5f);
  frames(40);  // 1.5 s in all: three cycles
  EXPECT_EQ(anim().normalizedTime(), 3.0f);
  EXPECT_TRUE(anim().isInState("Idle"));
  EXPECT_FALSE(anim().isInState("Run"));

  // A state that does not loop keeps counting past 1.
  anim().setBool("hold", true);
  // This frame is spent on taking the transition, and Once begins it at 0. The 48 frames that
  // follow therefore give exactly 1.5 / 0.5 = 3.0.
  frames(1);
  ASSERT_EQ(anim().currentStateName(), "Once");
  frames(48);  // 1.5 s of a 0.5 s one-shot
  EXPECT_EQ(anim().normalizedTime(), 3.0f);
}

TEST_F(AnimatorTest, BoolTransitionsBothWaysStartTheNewStateAtZero) {
  // Leaves Idle at 5/32 / 0.5 = 0.3125, so a time carried over into Run would show up in the check
  // for 0.
  frames(5);
  anim().setBool("kosacakmi", true);
  EXPECT_TRUE(anim().getBool("kosacakmi"));
  EXPECT_EQ(anim().currentStateName(), "Idle");  // taken by the next animation step, not at once
  frames(1);
  EXPECT_EQ(anim().currentStateName(), "Run");
  EXPECT_EQ(anim().normalizedTime(), 0.0f);
  frames(4);
  EXPECT_EQ(anim().normalizedTime(), 0.5f);  // 0.125 s of 0.25 s
  // Together with the 4 frames before, Run has now played 24/32 = 0.75 s, three of its cycles, and
  // still has not left, since its transition waits for the bool and has no exit time.
  frames(20);
  EXPECT_EQ(anim().currentStateName(), "Run");  // stays while the bool holds
  anim().setBool("kosacakmi", false);
  frames(1);
  EXPECT_EQ(anim().currentStateName(), "Idle");
}

// The exit time is tested on the time after the frame's advance: 15 frames give 0.46875 / 0.5 =
// 0.9375, the sixteenth reaches 1.0, and the change happens within that same frame. New State then
// starts at 0.
TEST_F(AnimatorTest, ExitTimeTransitionLeavesOnTheFrameTheStateEnds) {
  anim().setBool("pop", true);
  frames(1);
  ASSERT_EQ(anim().currentStateName(), "Scene");
  // Scene plays on without the bool that started it. Left true, the "*" transition could pull New
  // State straight back into Scene.
  anim().setBool("pop", false);
  frames(15);
  EXPECT_EQ(anim().currentStateName(), "Scene");
  EXPECT_EQ(anim().normalizedTime(), 0.9375f);
  frames(1);  // reaches 1.0
  EXPECT_EQ(anim().currentStateName(), "New State");
  EXPECT_EQ(anim().normalizedTime(), 0.0f);
}

// The first of the 4 frames enters Scene at 0 and the other three add 3/32 s, so 0.09375 / 0.5 =
// 0.1875. A restart on each frame would hold the time at 0.
TEST_F(AnimatorTest, AnyStateTransitionDoesNotRestartItsOwnTarget) {
  anim().setBool("pop", true);
  frames(4);  // the "*" transition would fire every frame if it could re-enter Scene
  EXPECT_EQ(anim().currentStateName(), "Scene");
  EXPECT_EQ(anim().normalizedTime(), 0.1875f);  // 3 frames since entering
}

TEST_F(AnimatorTest, RebindReturnsToDefaultStateParametersAndRestPose) {
  anim().setBool("pop", true);
  // One frame to enter Scene and four to play it: 0.125 / 0.5 = 0.25. The scale track runs from 0
  // to 2, so the part stands at 0.5.
  frames(5);
  ASSERT_EQ(anim().currentStateName(), "Scene");
  EXPECT_EQ(tr("/farmer/part").localScale(), Vec3(0.5f));  // a quarter into the pop-up
  EXPECT_TRUE(anim().getBool("startsTrue"));
  // Moved off its default of true, so that the check after rebind tells a return to the file's
  // values from a plain clearing to false.
  anim().setBool("startsTrue", false);

  // Rebind works at once: state, time, parameters and the part's scale are checked before another
  // frame runs.
  anim().rebind();
  EXPECT_EQ(anim().currentStateName(), "Idle");
  EXPECT_EQ(anim().normalizedTime(), 0.0f);
  EXPECT_FALSE(anim().getBool("pop"));
  EXPECT_TRUE(anim().getBool("startsTrue"));
  EXPECT_EQ(tr("/farmer/part").localScale(), Vec3(1.0f));
  // With "pop" back at false the "*" transition has nothing to fire on, so a further frame stays
  // in Idle.
  frames(1);
  EXPECT_EQ(anim().currentStateName(), "Idle");
}

// Disabling keeps the state and its time: 4 frames are 0.125 / 0.5 = 0.25, and 30 more frames
// leave that unchanged. The bool set meanwhile takes effect on the first frame after enabling,
// unlike switching the object off, which resets the Animator.
TEST_F(AnimatorTest, DisabledAnimatorFreezesAndResumesWhereItWas) {
  frames(4);
  anim().setEnabled(false);
  anim().setBool("kosacakmi", true);  // parameters still take values while frozen
  frames(30);
  EXPECT_EQ(anim().currentStateName(), "Idle");
  EXPECT_EQ(anim().normalizedTime(), 0.25f);
  anim().setEnabled(true);
  frames(1);
  EXPECT_EQ(anim().currentStateName(), "Run");
}

TEST_F(AnimatorTest, TimeScaleZeroFreezesToo) {
  frames(4);
  // The Animator itself stays enabled here; its step is simply scaled to nothing, so the 10 frames
  // add no time to the 0.25 already reached.
  af.engine().time().setTimeScale(0.0f);
  frames(10);
  EXPECT_EQ(anim().normalizedTime(), 0.25f);
}

TEST_F(AnimatorTest, ObjectSwitchedOffAndOnStartsAfresh) {
  anim().setBool("pop", true);
  frames(6);
  af.fx->find("/farmer").setActive(false);
  frames(3);
  // No frame runs between this call and the checks, so the default state, the parameters and the
  // rest pose must be in place as soon as the object is active again.
  af.fx->find("/farmer").setActive(true);
  EXPECT_EQ(anim().currentStateName(), "Idle");
  EXPECT_FALSE(anim().getBool("pop"));
  EXPECT_EQ(tr("/farmer/part").localScale(), Vec3(1.0f));
}

TEST_F(AnimatorTest, ClipsPoseChildPartsAndStatesWithoutTracksRestoreThem) {
  anim().play("Swing", 0.0f);
  EXPECT_EQ(tr("/farmer/arm/blade").localPosition(), Vec3(0, 1, 0));
  // Sixteen frames are 0.5 s of the 1 s Swing. That is the 90 degree key exactly, and halfway
  // between heights 1 and 3, hence 2. Eight more frames reach 0.75, halfway from 90 back to 0,
  // hence 45.
  frames(16);  // half a cycle
  EXPECT_NEAR(tr("/farmer/arm/blade").localEulerAngles().x, 90.0f, 1e-3f);
  EXPECT_NEAR(tr("/farmer/arm/blade").localPosition().y, 2.0f, 1e-5f);
  frames(8);
  EXPECT_NEAR(tr("/farmer/arm/blade").localEulerAngles().x, 45.0f, 1e-3f);

  // Scene keys "part" only: the blade goes back to its authored pose (Euler 0, 0, 10).
  anim().setBool("pop", true);
  frames(1);
  ASSERT_EQ(anim().currentStateName(), "Scene");
  EXPECT_NEAR(tr("/farmer/arm/blade").localEulerAngles().z, 10.0f, 1e-3f);
  EXPECT_EQ(tr("/farmer/arm/blade").localPosition(), Vec3(0, 1, 0));
  // A one-shot holds its last key once past its end.
  anim().play("Scene", 3.0f);
  EXPECT_EQ(tr("/farmer/part").localScale(), Vec3(2.0f));
}

// Parameters set in update() count in the same frame; lateUpdate sees the new state.
class AnimProbe : public otlak::Behaviour {
 public:
  std::string seenInLate;
  // Set again on every update, so the value is in place before the animation step of the frame
  // under test.
  void update() override { gameObject().getComponent<Animator>()->setBool("kosacakmi", true); }
  void lateUpdate() override {
    seenInLate = gameObject().getComponent<Animator>()->currentStateName();
  }
};
}  // namespace

// Listed in tests/engine/SuiteModules.cpp.
void registerAnimProbe(otlak::Registry& registry) { registry.add<AnimProbe>("AnimProbe"); }

namespace {

TEST_F(AnimatorTest, AdvancesAfterUpdateAndBeforeLateUpdate) {
  // A single frame is enough to prove the order: update sets the bool, the Animator steps and
  // enters Run, and lateUpdate then reads the name. Were the Animator stepped before update or
  // after lateUpdate, the probe would have seen "Idle".
  auto& probe = af.fx->find("/farmer").addComponent<AnimProbe>();
  frames(1);
  EXPECT_EQ(probe.seenInLate, "Run");
}

TEST_F(AnimatorTest, DumpShowsStateTimeAndParameters) {
  anim().setBool("kosacakmi", true);
  // One frame enters Run and two play it: 0.0625 s of 0.25 s is the 0.25 expected in the dump.
  frames(3);
  const auto d = af.engine().dump();
  for (const auto& o : d["objects"])
    if (o["path"] == "/farmer") {
      const auto& a = o["components"]["Animator"];
      EXPECT_EQ(a["controller"], "test_farmer");
      EXPECT_EQ(a["state"], "Run");
      EXPECT_EQ(a["normalizedTime"], 0.25);
      EXPECT_EQ(a["parameters"]["kosacakmi"], true);
      EXPECT_EQ(a["parameters"]["pop"], false);
      return;
    }
  // Reached only if no dumped object has the path, since the match above returns from the test.
  FAIL() << "no /farmer in the dump";
}

TEST_F(AnimatorTest, UnknownNamesAreLoggedOnceAndIgnored) {
  for (int i = 0; i < 5; ++i) anim().setBool("nope", true);
  EXPECT_FALSE(anim().getBool("nope"));
  std::size_t lines = 0;
  // The comparison adds 1 for a line holding the quoted name and 0 otherwise. Five setBool calls
  // and one getBool have used the name by now, and together they may leave one line.
  for (const auto& e : af.engine().log().errors()) lines += e.find("\"nope\"") != std::string::npos;
  EXPECT_EQ(lines, 1u);
  anim().play("Missing");
  EXPECT_TRUE(af.engine().log().contains("has no state \"Missing\""));
  EXPECT_EQ(anim().currentStateName(), "Idle");
}

// ---- bad controller assets ----

struct BadAsset {
  const char* name;
  const char* json;
  const char* expected;  // a fragment of the logged error
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in BadAsset's namespace.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const BadAsset& a, std::ostream* os) { *os << a.name; }

class BadControllerTest : public ::testing::TestWithParam<BadAsset> {};

// A bad controller does not stop the level from loading. The component exists but has no
// controller, an empty state name and a time of 0, and the first error names the object, the file
// and the place in the JSON.
TEST_P(BadControllerTest, IsLoggedWithFileAndPointerAndPlaysNothing) {
  otlak::test::AnimFixture af;
  af.controller("test_bad", GetParam().json);
  af.fx->load(
      R"({"objects": [{"name": "a", "components": [{"type": "Animator", "controller": "test_bad"}]}]})");
  Animator& a = af.fx->component<Animator>("/a");
  EXPECT_FALSE(a.hasController());
  EXPECT_EQ(a.currentStateName(), "");
  EXPECT_EQ(a.normalizedTime(), 0.0f);
  af.fx->frames(3);  // and runs quietly on
  const auto errors = af.engine().log().errors();
  // An ASSERT rather than an EXPECT, because front() on an empty list is undefined.
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors.front().find("Animator on /a"), std::string::npos) << errors.front();
  EXPECT_NE(errors.front().find("test_bad.json"), std::string::npos) << errors.front();
  EXPECT_NE(errors.front().find(GetParam().expected), std::string::npos) << errors.front();
}

// Apart from the first case, which never parses, each expected text starts with the JSON pointer
// of the fault, such as /states/0/length for the length of the first state.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadControllerTest,
    ::testing::Values(
        BadAsset{"not json", "{", "not valid JSON"},
        BadAsset{"no states", R"({"states": []})",
                 "/states: a controller needs at least one state"},
        BadAsset{"zero length", R"({"states": [{"name": "A", "length": 0}]})",
                 "/states/0/length: a state's length must be more"},
        BadAsset{"misspelt key", R"({"states": [{"name": "A", "lenght": 1}]})",
                 "/states/0/lenght: unknown key"},
        BadAsset{"two states of one name", R"({"states": [{"name": "A"}, {"name": "A"}]})",
                 "/states/1/name: a second state"},
        BadAsset{"unknown default state", R"({"states": [{"name": "A"}], "defaultState": "B"})",
                 "/defaultState: no state named \"B\""},
        BadAsset{"transition without when",
                 R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})",
                 "/transitions/0: a transition needs \"when\""},
        BadAsset{
            "unknown parameter",
            R"({"states": [{"name": "A"}], "transitions": [{"from": "A", "to": "A", "when": {"x": true}}]})",
            "/transitions/0/when/x: no parameter named \"x\""},
        BadAsset{
            "key times going down",
            R"({"states": [{"name": "A", "tracks": [{"path": "p", "scale": [[0.5, [1, 1, 1]], [0.2, [1, 1, 1]]]}]}]})",
            "/states/0/tracks/0/scale/1/0: key times must not go down"},
        BadAsset{"number parameter", R"({"parameters": {"b": 1}, "states": [{"name": "A"}]})",
                 "/parameters/b: expected a boolean"}),
    otlak::test::ByName());

// A bad file is read once: the animators after the first that name it get the cached failure,
// even once the file is fixed on disk, and only the first reports it.
TEST(AnimatorAssets, AFailedLoadIsCachedWithOneErrorForAllItsAnimators) {
  otlak::test::AnimFixture af;
  af.controller("test_bad", "{");
  af.fx->load(R"({"objects": [
    {"name": "a", "components": [{"type": "Animator", "controller": "test_bad"}]},
    {"name": "b", "components": [{"type": "Animator", "controller": "test_bad"}]},
    {"name": "c", "components": [{"type": "Animator", "controller": "test_bad"}]}]})");
  EXPECT_EQ(af.engine().log().errorCount(), 1u);
  af.controller("test_bad", kFarmer);
  af.fx->component<Animator>("/c").setController("test_bad");
  EXPECT_FALSE(af.fx->component<Animator>("/c").hasController());
  EXPECT_EQ(af.engine().log().errorCount(), 1u);
  af.engine().animation().clearCache();  // a tool asking for fresh assets reads the fixed file
  af.fx->component<Animator>("/c").setController("test_bad");
  EXPECT_TRUE(af.fx->component<Animator>("/c").hasController());
}

// Two different refusals: "a" has an acceptable name with no file behind it, while "b" tries to
// climb out of the animators folder and is turned down for the characters in its name.
TEST(AnimatorAssets, MissingFileAndUnsafeNamesAreRefused) {
  otlak::test::AnimFixture af;
  af.fx->load(R"({"objects": [
    {"name": "a", "components": [{"type": "Animator", "controller": "test_none"}]},
    {"name": "b", "components": [{"type": "Animator", "controller": "../levels/x"}]}]})");
  EXPECT_TRUE(af.engine().log().contains("no such animator controller file"));
  EXPECT_TRUE(af.engine().log().contains("a controller name may only hold letters"));
  EXPECT_FALSE(af.fx->component<Animator>("/b").hasController());
}

// Uses a plain EngineFixture with no assets folder set, so the controller comes from the fixture's
// default assets and not from one written by the test.
TEST(AnimatorAssets, ShippedSampleControllerLoadsFromTheSourceAssets) {
  otlak::test::EngineFixture fx;
  fx.load(
      R"({"objects": [{"name": "a", "components": [{"type": "Animator", "controller": "test_popup"}]}]})");
  Animator& a = fx.component<Animator>("/a");
  ASSERT_TRUE(a.hasController()) << (fx.engine().log().errors().empty()
                                         ? ""
                                         : fx.engine().log().errors().front());
  EXPECT_EQ(a.currentStateName(), "Scene");
  a.setBool("bit", true);
  fx.frames(1);
  EXPECT_EQ(a.currentStateName(), "New State");
}

}  // namespace
