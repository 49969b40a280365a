// Lifecycle order of hooks across creation, activation, deactivation and destruction.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/level/Registry.h"
#include "support/TestSupport.h"

namespace {

// A function-local static gives all Recorders one shared list, so the order of hooks across
// different objects can be compared. It outlives each test, which is why SetUp has to empty it.
std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

// Writes one entry per hook as object name, dot, hook name, such as "P.awake". Two Recorders on
// objects with the same name could not be told apart in the journal.
class Recorder : public otlak::Behaviour {
 public:
  std::string id;
  void note(const char* hook) { journal().push_back(gameObject().name() + "." + hook); }
  void awake() override { note("awake"); }
  void onEnable() override { note("onEnable"); }
  void start() override { note("start"); }
  void update() override { note("update"); }
  void lateUpdate() override { note("lateUpdate"); }
  void onDisable() override { note("onDisable"); }
  void onDestroy() override { note("onDestroy"); }
};

}  // namespace

// Listed in tests/engine/SuiteModules.cpp.
void registerRecorder(otlak::Registry& registry) {
  registry.add<Recorder>("Recorder").field("id", &Recorder::id);
}

namespace {

using Journal = std::vector<std::string>;

// Loads a tree where P holds C and the inactive Off before each test. No frame has run when a test
// body begins, so nothing has had its start yet.
class LifecycleTest : public ::testing::Test {
 protected:
  otlak::test::EngineFixture fx;
  void SetUp() override {
    // Cleared before the load, not after, so the journal keeps the hooks of the load itself, which
    // the first row of HookSequences checks.
    journal().clear();
    fx.load(R"({"objects": [
      {"name": "P", "components": [{"type": "Recorder"}], "children": [
        {"name": "C", "components": [{"type": "Recorder"}]},
        {"name": "Off", "active": false, "components": [{"type": "Recorder"}]}]}]})");
  }
  // Returns the entries since the last call and empties the journal, so each check sees the hooks
  // of one action alone.
  Journal take() {
    Journal j = journal();
    journal().clear();
    return j;
  }
};

TEST_F(LifecycleTest, HookSequences) {
  using otlak::GameObject;
  struct Case {
    const char* what;
    std::function<void(otlak::test::EngineFixture&)> act;
    // The whole journal since the previous row, compared in order: an extra, missing or swapped
    // hook fails the row, and an empty list means that no hook may run.
    Journal expected;
  };
  // Each case starts from where the previous one left off.
  const std::vector<Case> cases = {
      {"load", [](auto&) {}, {"P.awake", "P.onEnable", "C.awake", "C.onEnable"}},
      {"first frame",
       [](auto& f) { f.frames(1); },
       {"P.start", "C.start", "P.update", "C.update", "P.lateUpdate", "C.lateUpdate"}},
      {"deactivate parent",
       [](auto& f) { f.find("/P").setActive(false); },
       {"P.onDisable", "C.onDisable"}},
      {"frame while off", [](auto& f) { f.frames(1); }, {}},
      {"activate child that never woke, under an inactive parent",
       [](auto& f) { f.find("/P/Off").setActive(true); },
       {}},
      {"reactivate parent",
       [](auto& f) { f.find("/P").setActive(true); },
       {"P.onEnable", "C.onEnable", "Off.awake", "Off.onEnable"}},
      {"frame: new one starts",
       [](auto& f) { f.frames(1); },
       {"Off.start", "P.update", "C.update", "Off.update", "P.lateUpdate", "C.lateUpdate",
        "Off.lateUpdate"}},
      {"destroy parent waits for the frame end",
       [](auto& f) { f.scene().destroy(f.find("/P")); },
       {}},
      {"frame with destroy",
       [](auto& f) { f.frames(1); },
       {"P.onDisable", "C.onDisable", "Off.onDisable", "P.onDestroy", "C.onDestroy",
        "Off.onDestroy"}},
  };
  // The rows share one fixture, so moving or removing one changes what the later ones see. Off,
  // for example, wakes in "reactivate parent" because the row before it switched Off on while P
  // was still inactive.
  for (const auto& c : cases) {
    c.act(fx);
    EXPECT_EQ(take(), c.expected) << c.what;
  }
  EXPECT_EQ(fx.scene().find("/P"), nullptr);
}

TEST_F(LifecycleTest, HandlesReadEmptyAfterDestroyAtFrameEnd) {
  otlak::ObjectRef ref = fx.find("/P/C").ref();
  otlak::Ref<Recorder> comp(fx.find("/P/C").getComponent<Recorder>());
  fx.scene().destroy(fx.find("/P/C"));
  EXPECT_TRUE(ref) << "still there until the end of the frame";
  // Destruction is carried out at the end of the frame, so both handles turn empty here and not at
  // the destroy call.
  fx.frames(1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(comp);
  // A slot reused by a new object must not revive the old handle.
  fx.scene().createObject("New");
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, AddComponentRunsAwakeDuringTheAdd) {
  take();
  auto& obj = fx.scene().createObject("Added");
  obj.addComponent<Recorder>();
  // Compared before any frame runs, so both hooks must have come from inside addComponent; start
  // waits for the frame below.
  EXPECT_EQ(take(), (Journal{"Added.awake", "Added.onEnable"}));
  fx.frames(1);
  const Journal j = take();
  // Searched for instead of compared whole, since P and C write their own entries in the same
  // frame.
  EXPECT_NE(std::find(j.begin(), j.end(), "Added.start"), j.end());
}

TEST_F(LifecycleTest, DisabledComponentAwakesButDoesNotUpdate) {
  auto& obj = fx.scene().createObject("D");
  auto& r = obj.addComponent<Recorder>();
  r.setEnabled(false);
  take();
  fx.frames(1);
  Journal j = take();
  EXPECT_EQ(std::count(j.begin(), j.end(), "D.update"), 0);
  r.setEnabled(true);
  fx.frames(1);
  j = take();
  // The onEnable comes ahead of all hooks of the frame. Finding D.start after it shows that a
  // component switched off before its first frame still gets its start once it is enabled.
  EXPECT_EQ(j.front(), "D.onEnable");
  EXPECT_NE(std::find(j.begin(), j.end(), "D.start"), j.end());
}

// No frame runs here: setParent and setActive call the hooks themselves. C's own active flag is
// never touched, only that of the object above it, and coming back gives onEnable without a second
// awake.
TEST_F(LifecycleTest, ReparentingUnderInactiveParentDisables) {
  take();
  auto& c = fx.find("/P/C");
  auto& holder = fx.scene().createObject("Holder");
  holder.setActive(false);
  c.transform().setParent(&holder.transform());
  EXPECT_EQ(take(), (Journal{"C.onDisable"}));
  EXPECT_FALSE(c.activeInHierarchy());
  holder.setActive(true);
  EXPECT_EQ(take(), (Journal{"C.onEnable"}));
}

// A behaviour that throws in update: logged with type and path, the frame goes on.
class Thrower : public otlak::Behaviour {
 public:
  void update() override { throw std::runtime_error("boom"); }
};
}  // namespace

// Listed in tests/engine/SuiteModules.cpp.
void registerThrower(otlak::Registry& registry) { registry.add<Thrower>("Thrower"); }

namespace {

TEST_F(LifecycleTest, ThrowingHookIsLoggedAndTheFrameGoesOn) {
  fx.load(R"({"objects": [{"name": "T", "components": [{"type": "Thrower"}]},
                          {"name": "R", "components": [{"type": "Recorder"}]}]})");
  take();
  fx.frames(1);
  const Journal j = take();
  EXPECT_NE(std::find(j.begin(), j.end(), "R.update"), j.end());
  // ASSERT stops the test when the count is wrong, because the next line reads element 0.
  ASSERT_EQ(fx.engine().log().errors().size(), 1u);
  EXPECT_EQ(fx.engine().log().errors()[0], "Thrower.update on /T: boom");
}

// The old level goes within the load call, without waiting for a frame end: all its onDisable
// hooks, then all its onDestroy hooks, and only then the first awake of the new level.
TEST_F(LifecycleTest, LoadingALevelDestroysTheOldOne) {
  take();
  fx.load(R"({"objects": [{"name": "N", "components": [{"type": "Recorder"}]}]})");
  const Journal j = take();
  // Off never woke, so it gets no onDestroy either.
  const Journal expected = {"P.onDisable", "C.onDisable", "P.onDestroy",
                            "C.onDestroy", "N.awake",     "N.onEnable"};
  EXPECT_EQ(j, expected);
}

}  // namespace
