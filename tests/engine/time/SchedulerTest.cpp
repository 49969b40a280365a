// Scheduled calls by method name and timed routines.

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/level/Registry.h"
#include "support/TestSupport.h"

namespace {

// Records the method name and the engine time of each call, so tests can check how often, in what
// order and when the scheduler called.
class Ticker : public otlak::Behaviour {
 public:
  std::vector<std::pair<std::string, double>> calls;
  void tick() { calls.emplace_back("tick", engine().time().time()); }
  void tock() { calls.emplace_back("tock", engine().time().time()); }
  void bad() { throw std::runtime_error("bad call"); }
  int count(const std::string& n) const {
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [&](auto& c) { return c.first == n; }));
  }
};
}  // namespace

// Listed in tests/engine/SuiteModules.cpp.
void registerTicker(otlak::Registry& registry) {
  // invoke looks methods up by these names. A name not added here, such as "missing", is reported
  // as an error.
  registry.add<Ticker>("Ticker")
      .method("tick", &Ticker::tick)
      .method("tock", &Ticker::tock)
      .method("bad", &Ticker::bad);
}

namespace {

class SchedulerTest : public ::testing::Test {
 protected:
  otlak::test::EngineFixture fx;
  // Points into the loaded scene, which owns the component. It must not be used after a test
  // destroys /T.
  Ticker* t = nullptr;
  void SetUp() override {
    fx.load(R"({"objects": [{"name": "T", "components": [{"type": "Ticker"}]}]})");
    t = &fx.component<Ticker>("/T");
  }
};

TEST_F(SchedulerTest, InvokeOnceAfterDelay) {
  t->invoke("tick", 0.5f);
  fx.seconds(0.49f, 0.01f);
  EXPECT_EQ(t->count("tick"), 0);
  // The total is now 0.51 s, just past the 0.5 s delay; the 0.49 s before it were just short.
  fx.seconds(0.02f, 0.01f);
  EXPECT_EQ(t->count("tick"), 1);
  fx.seconds(2.0f);
  EXPECT_EQ(t->count("tick"), 1);
  EXPECT_FALSE(t->isInvoking("tick"));
}

TEST_F(SchedulerTest, RepeatingKeepsItsCadenceAndCancelStopsIt) {
  t->invokeRepeating("tick", 0.1f, 3.0f);
  fx.seconds(9.2f, 0.02f);
  ASSERT_EQ(t->count("tick"), 4);  // 0.1, 3.1, 6.1, 9.1
  // A call runs on the first frame at or after its due time, so it may be up to one 0.02 s step
  // late; the extra 0.001 covers rounding.
  EXPECT_NEAR(t->calls[3].second, 9.1, 0.021);
  t->cancelInvoke("tick");
  fx.seconds(5.0f);
  EXPECT_EQ(t->count("tick"), 4);
}

TEST_F(SchedulerTest, DueOrderThenRequestOrder) {
  t->invoke("tock", 0.2f);
  t->invoke("tick", 0.1f);
  t->invoke("tock", 0.1f);
  // One long frame makes all three calls due together. The 0.1 s calls go first, in the order
  // requested, and the 0.2 s tock comes last although it was requested first.
  fx.frames(1, 0.5f);
  ASSERT_EQ(t->calls.size(), 3u);
  EXPECT_EQ(t->calls[0].first, "tick");
  EXPECT_EQ(t->calls[1].first, "tock");
  EXPECT_EQ(t->calls[2].first, "tock");
}

TEST_F(SchedulerTest, TimeScaleZeroFreezesCallsAndRoutines) {
  int steps = 0;
  t->invoke("tick", 0.1f);
  t->startRoutine(otlak::Routine().wait(0.1f).then([&] { ++steps; }));
  fx.engine().time().setTimeScale(0.0f);
  fx.frames(120);
  EXPECT_EQ(t->count("tick"), 0);
  EXPECT_EQ(steps, 0);
  fx.engine().time().setTimeScale(1.0f);
  fx.frames(10);
  EXPECT_EQ(t->count("tick"), 1);
  EXPECT_EQ(steps, 1);
}

TEST_F(SchedulerTest, CallsSurviveSwitchOffAndDieWithTheComponent) {
  t->invoke("tick", 0.1f);
  // Switching the object off does not cancel an invoke, whereas it does end a routine.
  fx.find("/T").setActive(false);
  fx.seconds(0.2f);
  EXPECT_EQ(t->count("tick"), 1);
  fx.find("/T").setActive(true);
  t->invokeRepeating("tock", 0.1f, 0.1f);
  fx.scene().destroy(fx.find("/T"));
  fx.seconds(1.0f);  // must not call into a freed component
  EXPECT_EQ(fx.engine().scheduler().pending(), 0u);
}

TEST_F(SchedulerTest, RoutinesEndWhenTheObjectIsSwitchedOff) {
  std::vector<int> seen;
  t->startRoutine(otlak::Routine().then([&] { seen.push_back(0); }).wait(1.0f).then([&] {
    seen.push_back(1);
  }));
  EXPECT_EQ(seen, (std::vector<int>{0})) << "steps before the first wait run at once";
  fx.seconds(0.5f);
  // Off and on again with no frame between still ends the routine; switching on does not resume
  // it.
  fx.find("/T").setActive(false);
  fx.find("/T").setActive(true);
  fx.seconds(2.0f);
  EXPECT_EQ(seen, (std::vector<int>{0}));
}

TEST_F(SchedulerTest, RoutineStepSwitchingItsOwnObjectOffEndsIt) {
  int after = 0;
  // No wait separates the last two steps, so the routine must check after a step whether its
  // object is still active.
  t->startRoutine(
      otlak::Routine().wait(0.1f).then([&] { fx.find("/T").setActive(false); }).then([&] {
        ++after;
      }));
  fx.seconds(0.5f);
  EXPECT_EQ(after, 0);
}

TEST_F(SchedulerTest, RepeatRoutineAndErrors) {
  int n = 0;
  // The returned number is the wait before the next call, and nullopt ends the repetition, here on
  // the third call.
  t->startRoutine(otlak::Routine().repeat([&]() -> std::optional<float> {
    if (++n == 3) return std::nullopt;
    return 0.1f;
  }));
  fx.seconds(1.0f);
  EXPECT_EQ(n, 3);
  t->invoke("bad", 0.0f);
  t->invoke("missing", 0.0f);
  fx.frames(2);
  const auto errors = fx.engine().log().errors();
  ASSERT_EQ(errors.size(), 2u);
  // "missing" is logged first although it was requested second: its name is checked at the invoke
  // call, while bad throws later, when a frame runs it.
  EXPECT_NE(errors[0].find("no method named \"missing\""), std::string::npos);
  EXPECT_NE(errors[1].find("bad call"), std::string::npos);
}

}  // namespace
