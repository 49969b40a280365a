// Trigger events: Enter / Stay / Exit per physics step, the pair rule, who receives them, their
// order, and changes made from inside the callbacks.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/physics/PhysicsScene.h"

namespace otlak::test {
namespace {

const Vec3 kFar(10.0f, 0.0f, 0.0f);
const Vec3 kIn(0.0f, 0.0f, 0.0f);

// A static trigger zone at the origin and a walker (a body with a solid box) moved by the test.
class TriggerTest : public ::testing::Test {
 protected:
  EngineFixture fx;
  GameObject* zone = nullptr;
  GameObject* walker = nullptr;
  BoxCollider* zoneBox = nullptr;
  BoxCollider* walkerBox = nullptr;
  std::vector<std::string> zoneLog, walkerLog;

  void SetUp() override {
    Scene& s = fx.scene();
    zone = &makeObject(s, "zone", kIn);
    zoneBox = &addBox(*zone, Vec3(2.0f), true);
    zone->addComponent<TriggerLog>().sink = &zoneLog;
    walker = &makeObject(s, "walker", kFar);
    addBody(*walker, false);
    walkerBox = &addBox(*walker, Vec3(1.0f));
    walker->addComponent<TriggerLog>().sink = &walkerLog;
    oneStep(fx);
  }
};

enum class Op {
  None,
  In,
  Far,
  ZoneOff,
  ZoneOn,
  WalkerBoxOff,
  WalkerBoxOn,
  WalkerBoxOffOn,
  WalkerOff,
  WalkerOn,
  DestroyZone,
  DestroyWalker
};

struct Step {
  Op op;
  const char* zone;    // what the zone's object heard during the op and the step after it
  const char* walker;  // what the walker's object heard
};

struct Sequence {
  const char* name;
  std::vector<Step> steps;
};

void PrintTo(const Sequence& s, std::ostream* os) { *os << s.name; }

class TriggerSequenceTest : public TriggerTest, public ::testing::WithParamInterface<Sequence> {};

TEST_P(TriggerSequenceTest, EventsPerStep) {
  int n = 0;
  for (const Step& st : GetParam().steps) {
    switch (st.op) {
      case Op::None:
        break;
      case Op::In:
        walker->transform().setPosition(kIn);
        break;
      case Op::Far:
        walker->transform().setPosition(kFar);
        break;
      case Op::ZoneOff:
        zoneBox->setEnabled(false);
        break;
      case Op::ZoneOn:
        zoneBox->setEnabled(true);
        break;
      case Op::WalkerBoxOff:
        walkerBox->setEnabled(false);
        break;
      case Op::WalkerBoxOn:
        walkerBox->setEnabled(true);
        break;
      case Op::WalkerBoxOffOn:
        walkerBox->setEnabled(false);
        walkerBox->setEnabled(true);
        break;
      case Op::WalkerOff:
        walker->setActive(false);
        break;
      case Op::WalkerOn:
        walker->setActive(true);
        break;
      case Op::DestroyZone:
        fx.scene().destroy(zone);
        break;
      case Op::DestroyWalker:
        fx.scene().destroy(walker);
        break;
    }
    oneStep(fx);
    EXPECT_EQ(TriggerLog::joinAndClear(zoneLog), st.zone) << GetParam().name << ", step " << n;
    EXPECT_EQ(TriggerLog::joinAndClear(walkerLog), st.walker) << GetParam().name << ", step " << n;
    ++n;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TriggerSequenceTest,
    ::testing::Values(Sequence{"walk in, stay, walk out",
                               {{Op::None, "", ""},
                                {Op::In, "E walker S walker", "E zone S zone"},
                                {Op::None, "S walker", "S zone"},
                                {Op::None, "S walker", "S zone"},
                                {Op::Far, "X walker", "X zone"},
                                {Op::None, "", ""}}},
                      Sequence{"zone collider off and on while overlapping",
                               {{Op::In, "E walker S walker", "E zone S zone"},
                                {Op::ZoneOff, "", "X zone"},
                                {Op::None, "", ""},
                                {Op::ZoneOn, "E walker S walker", "E zone S zone"},
                                {Op::Far, "X walker", "X zone"}}},
                      Sequence{"walker collider off and on",
                               {{Op::In, "E walker S walker", "E zone S zone"},
                                {Op::WalkerBoxOff, "X walker", ""},
                                {Op::WalkerBoxOn, "E walker S walker", "E zone S zone"}}},
                      Sequence{"collider off and on with no step between is a fresh Enter",
                               {{Op::In, "E walker S walker", "E zone S zone"},
                                {Op::WalkerBoxOffOn, "X walker E walker S walker", "E zone S zone"},
                                {Op::None, "S walker", "S zone"}}},
                      Sequence{"walker object switched off and on",
                               {{Op::In, "E walker S walker", "E zone S zone"},
                                {Op::WalkerOff, "X walker", ""},
                                {Op::None, "", ""},
                                {Op::WalkerOn, "E walker S walker", "E zone S zone"}}},
                      Sequence{"walker switched off outside, on inside",
                               {{Op::WalkerOff, "", ""},
                                {Op::In, "", ""},
                                {Op::WalkerOn, "E walker S walker", "E zone S zone"}}},
                      Sequence{"zone destroyed while overlapping",
                               {{Op::In, "E walker S walker", "E zone S zone"},
                                {Op::DestroyZone, "", "X zone"},
                                {Op::None, "", ""}}},
                      Sequence{"walker destroyed while overlapping",
                               {{Op::In, "E walker S walker", "E zone S zone"},
                                {Op::DestroyWalker, "X walker", ""},
                                {Op::None, "", ""}}}),
    ByName());

TEST_F(TriggerTest, CallbacksSeeTheFixedStepAsDeltaTime) {
  walker->transform().setPosition(kIn);
  fx.frames(3, 1.0f / 60.0f);
  const auto& dts = zone->getComponent<TriggerLog>()->deltaTimes;
  ASSERT_FALSE(dts.empty());
  for (float dt : dts) EXPECT_FLOAT_EQ(dt, 0.02f);
}

TEST_F(TriggerTest, TimeScaleZeroTakesNoStep) {
  fx.engine().time().setTimeScale(0.0f);
  walker->transform().setPosition(kIn);
  fx.frames(10, 0.02f);
  EXPECT_EQ(TriggerLog::joinAndClear(zoneLog), "");
  fx.engine().time().setTimeScale(1.0f);
  oneStep(fx);
  EXPECT_EQ(TriggerLog::joinAndClear(zoneLog), "E walker S walker");
}

TEST_F(TriggerTest, LeavingOneZoneForAnotherInOneStepExitsFirst) {
  GameObject& other = makeObject(fx.scene(), "other", Vec3(0, 0, 20));
  addBox(other, Vec3(2.0f), true);
  walker->transform().setPosition(kIn);
  oneStep(fx);
  walkerLog.clear();
  walker->transform().setPosition(Vec3(0, 0, 20));
  oneStep(fx);
  EXPECT_EQ(TriggerLog::joinAndClear(walkerLog), "X zone E other S other");
}

TEST_F(TriggerTest, TwoZonesEnteredTogetherComeInCreationOrder) {
  GameObject& second = makeObject(fx.scene(), "second", Vec3(0.5f, 0, 0));
  addSphere(second, 1.0f, true);
  walker->transform().setPosition(kIn);
  oneStep(fx);
  EXPECT_EQ(TriggerLog::joinAndClear(walkerLog), "E zone E second S zone S second");
  EXPECT_EQ(fx.engine().physics().overlapCount(), 2u);
}

TEST_F(TriggerTest, SphereAgainstBoxUsesTheRealShapes) {
  // The sphere's bounding box touches the zone's corner region, the sphere itself does not.
  walkerBox->setEnabled(false);
  addSphere(*walker, 0.5f);
  // 0.57 from the zone's edge x=1,y=1 corner
  walker->transform().setPosition(Vec3(1.4f, 1.4f, 0.0f));
  oneStep(fx);
  EXPECT_EQ(TriggerLog::joinAndClear(walkerLog), "");
  walker->transform().setPosition(Vec3(1.3f, 0.0f, 0.0f));  // 0.3 inside along x
  oneStep(fx);
  EXPECT_EQ(TriggerLog::joinAndClear(walkerLog), "E zone S zone");
}

TEST_F(TriggerTest, ColliderScaledWithItsObject) {
  walker->transform().setPosition(Vec3(2.5f, 0, 0));  // 1.5 from the zone's face: out with size 1
  oneStep(fx);
  EXPECT_EQ(TriggerLog::joinAndClear(walkerLog), "");
  walker->transform().setLocalScale(Vec3(4.0f));  // half extent 2: reaches x=0.5
  oneStep(fx);
  EXPECT_EQ(TriggerLog::joinAndClear(walkerLog), "E zone S zone");
  zone->transform().setPosition(Vec3(-10, 0, 0));  // a static collider follows its transform
  oneStep(fx);
  EXPECT_EQ(TriggerLog::joinAndClear(walkerLog), "X zone");
}

// A collider's size follows the scale of every object above it, whichever way that scale
// arrives: set on a parent, or the collider's object put under a scaled parent. A move alone
// leaves the size as it is.
TEST_F(TriggerTest, ColliderScaledFromAbove) {
  struct Case {
    const char* name;
    bool underWalker;  // the box hangs below the walking body, else below a static holder
    bool reparent;     // put under an already scaled parent, else its parent is scaled
  };
  for (const Case c :
       {Case{"body, parent scaled", true, false}, Case{"body, under a scaled parent", true, true},
        Case{"static, parent scaled", false, false},
        Case{"static, under a scaled parent", false, true}}) {
    SCOPED_TRACE(c.name);
    walker->transform().setPosition(kFar);
    oneStep(fx);
    TriggerLog::joinAndClear(walkerLog);
    TriggerLog::joinAndClear(zoneLog);
    // A solid box of size 1, 2.5 from the zone's face (x = 1) once moved to x = 4.
    GameObject& holder = makeObject(fx.scene(), "holder", c.underWalker ? kFar : Vec3(4, 0, 0));
    if (c.underWalker) holder.transform().setParent(&walker->transform(), true);
    if (!c.underWalker) addBody(holder, false, true);  // a kinematic holder: its box moves
    // Scaled before the box is: the box's own scale is set after the holder's.
    if (c.reparent) holder.transform().setLocalScale(Vec3(8.0f));
    GameObject& part = makeObject(fx.scene(), "part", holder.transform().position(),
                                  c.reparent ? nullptr : &holder);
    addBox(part, Vec3(1.0f));
    if (c.reparent) part.transform().setLocalScale(Vec3(1.0f));  // its own scale set later
    if (c.underWalker) walker->transform().setPosition(Vec3(4, 0, 0));
    for (int i = 0; i < 3; ++i) {  // moves alone: still out of reach
      (c.underWalker ? walker : &holder)->transform().translate(Vec3(0, 0, 0.01f));
      oneStep(fx);
    }
    EXPECT_EQ(TriggerLog::joinAndClear(zoneLog), "");
    if (c.reparent) {
      part.transform().setParent(&holder.transform(), false);
      part.transform().setLocalPosition(Vec3(0.0f));  // at the holder, half extent 4
    } else {
      holder.transform().setLocalScale(Vec3(8.0f));  // half extent 4: reaches x = 0
    }
    oneStep(fx);
    EXPECT_EQ(TriggerLog::joinAndClear(zoneLog), "E part S part");
    holder.transform().setLocalScale(Vec3(1.0f));
    oneStep(fx);
    EXPECT_EQ(TriggerLog::joinAndClear(zoneLog), "X part");
    fx.scene().destroy(holder);
    oneStep(fx);
  }
}

TEST_F(TriggerTest, AStaticColliderFollowsItsParentAndANewParent) {
  GameObject& gate = makeObject(fx.scene(), "gate", Vec3(0, 0, 30));
  zone->transform().setParent(&gate.transform());
  walker->transform().setPosition(kIn);
  oneStep(fx);
  EXPECT_EQ(TriggerLog::joinAndClear(walkerLog), "E zone S zone");
  gate.transform().setPosition(Vec3(0, 0, 40));  // the zone goes with it
  oneStep(fx);
  EXPECT_EQ(TriggerLog::joinAndClear(walkerLog), "X zone");
  GameObject& post = makeObject(fx.scene(), "post", Vec3(0, 0, 30));
  zone->transform().setParent(&post.transform(), false);  // local (0, 0, -30) under it: the origin
  oneStep(fx);
  EXPECT_EQ(TriggerLog::joinAndClear(walkerLog), "E zone S zone");
}

TEST(TriggerSleepingBodies, AZoneThatAppearsOrMovesOverASleepingBodyIsEntered) {
  EngineFixture fx;
  Scene& s = fx.scene();
  GameObject& ground = makeObject(s, "ground", Vec3(0, -0.5f, 0));
  addBox(ground, Vec3(50, 1, 50));
  GameObject& piece = makeObject(s, "piece", Vec3(0, 0.25f, 0));
  addBody(piece);
  addBox(piece, Vec3(0.5f));
  auto& log = piece.addComponent<TriggerLog>();
  fx.seconds(4.0f, 0.02f);  // long enough for Bullet to put it to sleep
  GameObject& zone = makeObject(s, "zone", Vec3(0, 0, 0));
  addBox(zone, Vec3(2), true);
  oneStep(fx);
  EXPECT_EQ(log.take(), "E zone S zone");
  fx.seconds(4.0f, 0.02f);
  EXPECT_EQ(log.events.size(), 200u) << "a Stay every step while it sleeps inside";
  log.take();
  zone.transform().setPosition(Vec3(10, 0, 0));
  oneStep(fx);
  EXPECT_EQ(log.take(), "X zone");
  fx.seconds(4.0f, 0.02f);
  zone.transform().setPosition(Vec3(0.5f, 0, 0));
  oneStep(fx);
  EXPECT_EQ(log.take(), "E zone S zone");
}

// ---- the pair rule ----

TEST(TriggerPairRule, OnlyPairsWithATriggerAndABody) {
  EngineFixture fx;
  Scene& s = fx.scene();
  std::vector<std::string> log;
  auto logged = [&](GameObject& o) { o.addComponent<TriggerLog>().sink = &log; };
  // Static trigger on static trigger, static trigger on static solid: never.
  GameObject& a = makeObject(s, "a", Vec3(0));
  addBox(a, Vec3(2), true);
  logged(a);
  GameObject& b = makeObject(s, "b", Vec3(0.5f, 0, 0));
  addBox(b, Vec3(2), true);
  logged(b);
  GameObject& wall = makeObject(s, "wall", Vec3(0, 0.5f, 0));
  addBox(wall, Vec3(2));
  logged(wall);
  // Two solids, one of them on a body: they collide, they do not trigger.
  GameObject& rock = makeObject(s, "rock", Vec3(0, 5, 0));
  addBox(rock, Vec3(1));
  logged(rock);
  GameObject& ball = makeObject(s, "ball", Vec3(0, 5, 0));
  addBody(ball, false);
  addSphere(ball, 0.5f);
  logged(ball);
  fx.frames(5, 0.02f);
  EXPECT_EQ(TriggerLog::joinAndClear(log), "");

  // A kinematic body with a trigger meets everything around it.
  GameObject& probe = makeObject(s, "probe", Vec3(0, 0, 0));
  addBody(probe, false, true);
  addSphere(probe, 0.25f, true);
  logged(probe);
  oneStep(fx);
  EXPECT_EQ(TriggerLog::joinAndClear(log),
            "E probe E a E probe E b E probe E wall S probe S a S probe S b S probe S wall");
}

// ---- child colliders ----

TEST(TriggerChildColliders, EventsGoToTheColliderOwnObjectAndNeverBetweenOneBodysParts) {
  EngineFixture fx;
  Scene& s = fx.scene();
  GameObject& zone = makeObject(s, "zone", Vec3(0, 0, 3));
  addBox(zone, Vec3(1), true);
  auto& zoneLog = zone.addComponent<TriggerLog>();

  GameObject& cart = makeObject(s, "cart", Vec3(0, 0, -20));
  addBody(cart, false, true);
  addBox(cart, Vec3(1));
  auto& cartLog = cart.addComponent<TriggerLog>();
  GameObject& sensor = makeObject(s, "sensor", Vec3(0, 0, -20), &cart);
  sensor.transform().setLocalPosition(Vec3(0, 0, 0.75f));  // overlaps the cart's own box
  addBox(sensor, Vec3(1), true);
  auto& sensorLog = sensor.addComponent<TriggerLog>();
  oneStep(fx);
  EXPECT_EQ(sensorLog.take(), "");  // the cart's own box is no partner

  // The sensor reaches the zone, the cart's box does not
  cart.transform().setPosition(Vec3(0, 0, 1.6f));
  oneStep(fx);
  EXPECT_EQ(sensorLog.take(), "E zone S zone");
  EXPECT_EQ(zoneLog.take(), "E sensor S sensor");
  EXPECT_EQ(cartLog.take(), "");

  cart.transform().setPosition(Vec3(0, 0, -20));
  oneStep(fx);
  EXPECT_EQ(sensorLog.take(), "X zone");
  EXPECT_EQ(cartLog.take(), "");
  EXPECT_EQ(sensor.getComponent<BoxCollider>()->attachedRigidbody(),
            cart.getComponent<Rigidbody>());
}

TEST(TriggerChildColliders, EachSolidOfABodyWithSeveralMeetsTriggersOnItsOwn) {
  EngineFixture fx;
  Scene& s = fx.scene();
  GameObject& zone = makeObject(s, "zone", Vec3(3, 0, 0));
  addBox(zone, Vec3(1), true);
  auto& zoneLog = zone.addComponent<TriggerLog>();
  GameObject& cart = makeObject(s, "cart", Vec3(0, 0, 0));
  addBody(cart, false);
  GameObject& left = makeObject(s, "left", Vec3(-1, 0, 0), &cart);
  addBox(left, Vec3(1));
  auto& leftLog = left.addComponent<TriggerLog>();
  GameObject& right = makeObject(s, "right", Vec3(1, 0, 0), &cart);
  addSphere(right, 0.5f);
  auto& rightLog = right.addComponent<TriggerLog>();
  oneStep(fx);
  cart.transform().setPosition(Vec3(1.8f, 0, 0));  // only the right wheel reaches the zone
  oneStep(fx);
  EXPECT_EQ(zoneLog.take(), "E right S right");
  EXPECT_EQ(rightLog.take(), "E zone S zone");
  EXPECT_EQ(leftLog.take(), "");
  cart.transform().setPosition(Vec3(3.8f, 0, 0));  // now the left one, the right one has left
  oneStep(fx);
  EXPECT_EQ(zoneLog.take(), "X right E left S left");
  EXPECT_EQ(leftLog.take(), "E zone S zone");

  // Down to one solid: the body itself stands for it, and the overlap simply goes on.
  right.getComponent<SphereCollider>()->setEnabled(false);
  oneStep(fx);
  EXPECT_EQ(zoneLog.take(), "S left");
  EXPECT_EQ(leftLog.take(), "S zone");
}

// ---- changes made inside callbacks ----

TEST_F(TriggerTest, SwitchingTheOtherColliderOffInsideEnter) {
  zone->getComponent<TriggerLog>()->react = [&](char kind, Collider&) {
    if (kind == 'E') walkerBox->setEnabled(false);
  };
  walker->transform().setPosition(kIn);
  oneStep(fx);
  EXPECT_EQ(TriggerLog::joinAndClear(zoneLog), "E walker X walker");
  EXPECT_EQ(TriggerLog::joinAndClear(walkerLog), "");  // its Enter never went out: no Exit either
  oneStep(fx);
  EXPECT_EQ(TriggerLog::joinAndClear(zoneLog), "");
}

TEST_F(TriggerTest, DestroyingTheOtherInsideEnterEndsWithExitAtTheFrameEnd) {
  zone->getComponent<TriggerLog>()->react = [&](char kind, Collider& other) {
    if (kind == 'E') fx.scene().destroy(other.gameObject());
  };
  walker->transform().setPosition(kIn);
  oneStep(fx);
  EXPECT_EQ(TriggerLog::joinAndClear(zoneLog), "E walker X walker");
  EXPECT_EQ(TriggerLog::joinAndClear(walkerLog), "");
  EXPECT_EQ(fx.engine().physics().colliderCount(), 1u);
}

TEST_F(TriggerTest, DestroyedMidFrameLeavesAtTheNextStepOfThatFrame) {
  // Three steps in one frame; the walker is destroyed during the first.
  zone->getComponent<TriggerLog>()->react = [&](char kind, Collider& other) {
    if (kind == 'S') fx.scene().destroy(other.gameObject());
  };
  walker->transform().setPosition(kIn);
  fx.frames(1, 0.06f);
  EXPECT_EQ(TriggerLog::joinAndClear(zoneLog), "E walker S walker X walker");
  EXPECT_EQ(TriggerLog::joinAndClear(walkerLog), "E zone");
}

TEST_F(TriggerTest, SwitchingItselfOffAndSpawningInsideStay) {
  GameObject* spawned = nullptr;
  walker->getComponent<TriggerLog>()->react = [&](char kind, Collider&) {
    if (kind != 'S') return;
    spawned = &makeObject(fx.scene(), "spawned", kIn);
    addBox(*spawned, Vec3(1), true);
    spawned->addComponent<TriggerLog>();
    walker->setActive(false);
  };
  walker->transform().setPosition(kIn);
  oneStep(fx);
  EXPECT_EQ(TriggerLog::joinAndClear(walkerLog), "E zone S zone");
  EXPECT_EQ(TriggerLog::joinAndClear(zoneLog), "E walker S walker X walker");
  ASSERT_NE(spawned, nullptr);
  walker->getComponent<TriggerLog>()->react = nullptr;
  walker->setActive(true);
  oneStep(fx);
  EXPECT_EQ(TriggerLog::joinAndClear(walkerLog), "E zone E spawned S zone S spawned");
}

TEST_F(TriggerTest, ACallbackThatThrowsIsLoggedAndTheRestStillRuns) {
  zone->getComponent<TriggerLog>()->react = [](char kind, Collider&) {
    if (kind == 'E') throw std::runtime_error("zone broke");
  };
  walker->transform().setPosition(kIn);
  oneStep(fx);
  EXPECT_EQ(TriggerLog::joinAndClear(walkerLog), "E zone S zone");
  EXPECT_TRUE(fx.engine().log().contains("zone broke"));
}

}  // namespace
}  // namespace otlak::test
