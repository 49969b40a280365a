// Rigid bodies: forces, gravity, landing and resting, walls, teleports, kinematic bodies, child
// colliders and pooled (switched off and on) bodies.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Concat.h"
#include "tests/engine/physics/PhysicsScene.h"

namespace otlak::test {
namespace {

constexpr float kDt = 0.02f;
constexpr float kG = 9.81f;

// A ground slab with its top face at y = 0.
GameObject& makeGround(Scene& s, float restitution = 0.0f) {
  GameObject& g = makeObject(s, "ground", Vec3(0, -0.5f, 0));
  auto& box = addBox(g, Vec3(200, 1, 200));
  box.restitution = restitution;
  return g;
}

struct ForceCase {
  const char* name;
  ForceMode mode;
  float mass;
  Vec3 force;
  Vec3 velocityAfterOneStep;
};
void PrintTo(const ForceCase& c, std::ostream* os) { *os << c.name; }

class ForceModeTest : public ::testing::TestWithParam<ForceCase> {};

TEST_P(ForceModeTest, VelocityChange) {
  EngineFixture fx;
  GameObject& o = makeObject(fx.scene(), "o", Vec3(0));
  Rigidbody& rb = addBody(o, false);
  rb.mass = GetParam().mass;
  addBox(o, Vec3(1));
  oneStep(fx);
  rb.addForce(GetParam().force, GetParam().mode);
  EXPECT_EQ(rb.velocity(), Vec3(0)) << "nothing happens before the step";
  oneStep(fx);
  const Vec3 v = rb.velocity();
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(v[i], GetParam().velocityAfterOneStep[i], 1e-5f);
  oneStep(fx);  // a Force acts for one step only
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(rb.velocity()[i], GetParam().velocityAfterOneStep[i], 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Table, ForceModeTest,
                         ::testing::Values(ForceCase{"Force", ForceMode::Force, 2.0f,
                                                     Vec3(10, 0, 0), Vec3(10 * kDt / 2, 0, 0)},
                                           ForceCase{"Impulse", ForceMode::Impulse, 2.0f,
                                                     Vec3(10, 0, 0), Vec3(5, 0, 0)},
                                           ForceCase{"FishThrow", ForceMode::Force, 1.0f,
                                                     Vec3(0.7f, 1.2f, -0.5f) * 2500.0f,
                                                     Vec3(0.7f, 1.2f, -0.5f) * 2500.0f * kDt}),
                         ByName());

TEST(Rigidbody, GravityIsPerBodyAndKinematicBodiesIgnoreForces) {
  EngineFixture fx;
  Rigidbody& falling = addBody(makeObject(fx.scene(), "falling", Vec3(0, 10, 0)));
  Rigidbody& floating = addBody(makeObject(fx.scene(), "floating", Vec3(5, 10, 0)), false);
  GameObject& k = makeObject(fx.scene(), "kinematic", Vec3(10, 10, 0));
  Rigidbody& kinematic = addBody(k, true, true);
  oneStep(fx);
  EXPECT_NEAR(falling.velocity().y, -kG * kDt, 1e-5f);
  EXPECT_EQ(floating.velocity(), Vec3(0));
  kinematic.addForce(Vec3(0, 1000, 0), ForceMode::Impulse);
  kinematic.setVelocity(Vec3(3, 0, 0));
  fx.frames(10, kDt);
  EXPECT_EQ(k.transform().position(), Vec3(10, 10, 0));
  EXPECT_NEAR(fx.find("/floating").transform().position().y, 10.0f, 1e-6f);
}

TEST(Rigidbody, TimeScaleZeroTakesNoStep) {
  EngineFixture fx;
  GameObject& o = makeObject(fx.scene(), "o", Vec3(0, 10, 0));
  addBody(o);
  fx.engine().time().setTimeScale(0.0f);
  fx.frames(30, kDt);
  EXPECT_EQ(o.transform().position(), Vec3(0, 10, 0));
  EXPECT_EQ(o.getComponent<Rigidbody>()->velocity(), Vec3(0));
}

TEST(Rigidbody, AThrownBoxBouncesLandsAndComesToRest) {
  EngineFixture fx;
  makeGround(fx.scene());
  GameObject& piece = makeObject(fx.scene(), "piece", Vec3(0, 3, 0));
  Rigidbody& rb = addBody(piece);
  addBox(piece, Vec3(0.5f)).restitution = 0.5f;
  rb.setVelocity(Vec3(2, 4, 0));
  float lowest = 10.0f;
  float riseAfterLanding = 0.0f;
  for (int i = 0; i < 400; ++i) {  // 8 s
    oneStep(fx);
    const float y = piece.transform().position().y;
    lowest = std::min(lowest, y);
    if (lowest < 0.4f) riseAfterLanding = std::max(riseAfterLanding, y - lowest);
  }
  const Vec3 p = piece.transform().position();
  EXPECT_GT(riseAfterLanding, 0.2f) << "it bounced";
  EXPECT_GT(lowest, 0.15f) << "it never sank into the ground";
  EXPECT_NEAR(p.y, 0.25f, 0.05f) << "it rests on a face";
  EXPECT_GT(p.x, 1.0f) << "it flew sideways";
  EXPECT_LT(glm::length(rb.velocity()), 0.05f);
}

// The default solver passes must still hold a small stack: five crates dropped onto each other,
// each a little off the one below, settle and stay put, neither sinking nor sliding off (with
// three passes the upper ones drift off).
TEST(Rigidbody, FiveStackedCratesSettleAndStayStacked) {
  EngineFixture fx;
  makeGround(fx.scene());
  std::vector<GameObject*> crates;
  for (int i = 0; i < 5; ++i) {
    GameObject& c =
        makeObject(fx.scene(), "crate" + std::to_string(i), Vec3(0.02f * i, 0.3f + 0.62f * i, 0));
    addBody(c);
    addBox(c, Vec3(0.6f));
    crates.push_back(&c);
  }
  for (int i = 0; i < 250; ++i) oneStep(fx);  // 5 s
  for (int i = 0; i < 5; ++i) {
    const Vec3 p = crates[i]->transform().position();
    EXPECT_NEAR(p.y, 0.3f + 0.6f * i, 0.03f) << crates[i]->name();
    EXPECT_NEAR(p.x, 0.02f * i, 0.05f) << crates[i]->name();
    EXPECT_LT(glm::length(crates[i]->getComponent<Rigidbody>()->velocity()), 0.05f)
        << crates[i]->name();
  }
}

// Bodies at rest fall asleep (Bullet leaves them out of the solver) and must wake when something
// reaches them: a body dropped onto one, a kinematic body pushed into one, and through a resting
// stack the crates it stands on. A sleeping crate nothing touches stays exactly where it was.
TEST(Rigidbody, SleepingCratesWakeWhenHitAndStayPutOtherwise) {
  struct Case {
    const char* name;
    bool kinematicPusher;  // else a crate dropped on the stack's top
  };
  for (const Case c : {Case{"kinematic pusher", true}, Case{"dropped crate", false}}) {
    SCOPED_TRACE(c.name);
    EngineFixture fx;
    makeGround(fx.scene());
    GameObject& bottom = makeObject(fx.scene(), "bottom", Vec3(0, 0.3f, 0));
    addBody(bottom);
    addBox(bottom, Vec3(0.6f));
    GameObject& top = makeObject(fx.scene(), "top", Vec3(0, 0.9f, 0));
    addBody(top);
    addBox(top, Vec3(0.6f));
    GameObject& lone = makeObject(fx.scene(), "lone", Vec3(20, 0.3f, 0));
    addBody(lone);
    addBox(lone, Vec3(0.6f));
    fx.seconds(4.0f, kDt);  // settled, and asleep for over a second
    const Vec3 loneAtRest = lone.transform().position();
    const Vec3 bottomAtRest = bottom.transform().position();

    if (c.kinematicPusher) {
      // Slides in along the ground from the side and through the bottom crate's place.
      GameObject& pusher = makeObject(fx.scene(), "pusher", Vec3(-2, 0.3f, 0));
      addBody(pusher, false, true);
      addBox(pusher, Vec3(0.6f));
      for (int i = 0; i < 100; ++i) {
        pusher.transform().setPosition(Vec3(-2.0f + 0.03f * i, 0.3f, 0));
        oneStep(fx);
      }
      EXPECT_GT(bottom.transform().position().x, bottomAtRest.x + 0.5f) << "pushed along";
    } else {
      GameObject& drop = makeObject(fx.scene(), "drop", Vec3(0.25f, 3.0f, 0));
      addBody(drop);
      addBox(drop, Vec3(0.6f));
      fx.seconds(2.0f, kDt);
      // Lands on the top crate's edge: the stack takes the blow, the top crate is knocked about.
      EXPECT_GT(glm::distance(top.transform().position(), Vec3(0, 0.9f, 0)), 0.02f);
      EXPECT_LT(drop.transform().position().y, 2.0f) << "it did not hang in the air";
    }
    EXPECT_EQ(lone.transform().position(), loneAtRest) << "nothing touched it";
  }
}

TEST(Rigidbody, SolverIterationsBelowOneAreRefused) {
  EngineFixture fx;
  PhysicsWorld& world = fx.engine().physics();
  EXPECT_THROW(world.setSolverIterations(0), std::invalid_argument);
  EXPECT_EQ(world.solverIterations(), 6);
  world.setSolverIterations(10);
  EXPECT_EQ(world.solverIterations(), 10);
}

// Sets its body's velocity every frame, as the player's steering does.
class Runner : public Behaviour {
 public:
  Vec3 velocity{0.0f};
  void update() override { gameObject().getComponent<Rigidbody>()->setVelocity(velocity); }
};

TEST(Rigidbody, AFastBodyIsStoppedByAThinStaticWall) {
  EngineFixture fx;
  makeGround(fx.scene());
  GameObject& fence = makeObject(fx.scene(), "fence", Vec3(10, 1, 0));
  addBox(fence, Vec3(0.5f, 2, 20));
  GameObject& farmer = makeObject(fx.scene(), "farmer", Vec3(0, 1, 0));
  Rigidbody& rb = addBody(farmer);
  rb.freezeRotation = true;
  addBox(farmer, Vec3(1, 2, 1));
  farmer.addComponent<Runner>().velocity = Vec3(75, 0, 0);  // 1.5 per step, thicker than the fence
  fx.seconds(1.0f, kDt);
  const Vec3 p = farmer.transform().position();
  EXPECT_LT(p.x, 10.0f - 0.25f - 0.5f + 0.05f);
  EXPECT_GT(p.x, 9.0f);
  EXPECT_NEAR(p.y, 1.0f, 0.05f);
  EXPECT_EQ(farmer.transform().rotation(), kIdentityRotation)
      << "physics never turns a frozen body";

  // Turning is code's business: the body takes the rotation it is given, and keeps it.
  farmer.getComponent<Runner>()->velocity = Vec3(0);
  farmer.transform().setEulerAngles(Vec3(0, 90, 0));
  fx.frames(10, kDt);
  EXPECT_NEAR(farmer.transform().eulerAngles().y, 90.0f, 1e-3f);
  EXPECT_LT(farmer.transform().position().x, 10.0f - 0.25f - 0.5f + 0.05f);
}

// Sweeps start only once a solid is within reach of a step's motion; a body coming from far away
// must still be swept in time, whatever its speed.
TEST(Rigidbody, AFastSmallBodyFromFarAwayDoesNotPassThroughAThinPlate) {
  for (const float speed : {60.0f, 120.0f}) {
    EngineFixture fx;
    GameObject& plate = makeObject(fx.scene(), "plate", Vec3(0, 0, 0));
    addBox(plate, Vec3(20, 0.05f, 20));
    GameObject& piece = makeObject(fx.scene(), "piece", Vec3(0, 30, 0));
    Rigidbody& rb = addBody(piece, false);
    addBox(piece, Vec3(0.2f));
    rb.setVelocity(Vec3(0, -speed, 0));
    fx.seconds(1.0f, kDt);
    EXPECT_GT(piece.transform().position().y, 0.0f) << "at " << speed << " m/s";
  }
}

TEST(Rigidbody, SettingThePositionTeleportsAndKeepsTheVelocity) {
  EngineFixture fx;
  GameObject& o = makeObject(fx.scene(), "o", Vec3(0));
  Rigidbody& rb = addBody(o, false);
  addSphere(o, 0.5f);
  rb.setVelocity(Vec3(1, 0, 0));
  oneStep(fx);
  EXPECT_NEAR(o.transform().position().x, kDt, 1e-6f);
  o.transform().setPosition(Vec3(5, 2, 0));
  oneStep(fx);
  EXPECT_NEAR(o.transform().position().x, 5.0f + kDt, 1e-5f);
  EXPECT_NEAR(o.transform().position().y, 2.0f, 1e-6f);
  EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-6f);
}

// Adds an upward impulse whenever it is switched on, from before the Rigidbody in the list.
class Launcher : public Behaviour {
 public:
  void onEnable() override {
    gameObject().getComponent<Rigidbody>()->addForce(Vec3(0, 3, 0), ForceMode::Impulse);
  }
};

TEST(Rigidbody, SwitchedOffMovedAndOnAgainStartsFreshWhereItWasPut) {
  EngineFixture fx;
  GameObject& o = fx.scene().createObject("piece");
  o.setActive(false);
  o.addComponent<Launcher>();
  addBody(o);
  addBox(o, Vec3(0.5f));
  o.transform().setPosition(Vec3(0, 10, 0));
  o.setActive(true);  // the pool switches on, then places
  o.transform().setPosition(Vec3(3, 20, 0));
  oneStep(fx);
  EXPECT_NEAR(o.transform().position().x, 3.0f, 1e-5f);
  EXPECT_NEAR(o.getComponent<Rigidbody>()->velocity().y, 3.0f - kG * kDt, 1e-4f)
      << "the launch survived";
  fx.frames(20, kDt);

  o.setActive(false);
  EXPECT_EQ(fx.engine().physics().bodyCount(), 0u);
  o.transform().setPosition(Vec3(-4, 30, 1));
  fx.frames(5, kDt);
  EXPECT_EQ(o.transform().position(), Vec3(-4, 30, 1)) << "no body moves it while off";
  o.setActive(true);
  oneStep(fx);
  EXPECT_NEAR(o.transform().position().x, -4.0f, 1e-5f);
  EXPECT_NEAR(o.transform().position().z, 1.0f, 1e-5f);
  EXPECT_NEAR(o.getComponent<Rigidbody>()->velocity().y, 3.0f - kG * kDt, 1e-4f)
      << "the old fall was forgotten";
}

TEST(Rigidbody, ChildCollidersMakeOneBodyWithTheirOffsets) {
  EngineFixture fx;
  makeGround(fx.scene());
  GameObject& cart = makeObject(fx.scene(), "cart", Vec3(0, 3, 0));
  Rigidbody& rb = addBody(cart);
  rb.freezeRotation = true;
  GameObject& wheelL = makeObject(fx.scene(), "wheelL", Vec3(-1, 2, 0), &cart);
  addSphere(wheelL, 0.5f);
  GameObject& wheelR = makeObject(fx.scene(), "wheelR", Vec3(1, 2, 0), &cart);
  addSphere(wheelR, 0.5f);
  fx.seconds(3.0f, kDt);
  // The wheels sit on the ground; the cart is 1 above their centers.
  EXPECT_NEAR(cart.transform().position().y, 1.5f, 0.05f);
  EXPECT_NEAR(wheelL.transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(wheelR.transform().position().x - wheelL.transform().position().x, 2.0f, 1e-4f);
}

TEST(Rigidbody, TurnedKinematicAndTriggerItStaysWhereItIs) {
  EngineFixture fx;
  makeGround(fx.scene());
  GameObject& piece = makeObject(fx.scene(), "piece", Vec3(0, 2, 0));
  Rigidbody& rb = addBody(piece);
  BoxCollider& box = addBox(piece, Vec3(0.5f));
  rb.setVelocity(Vec3(0, 3, 0));
  fx.frames(10, kDt);
  const Vec3 at = piece.transform().position();
  rb.setKinematic(true);
  box.isTrigger = true;
  fx.frames(50, kDt);
  EXPECT_EQ(piece.transform().position(), at);
  EXPECT_TRUE(rb.isKinematic());

  // A dynamic body whose collider became a trigger no longer stands on the ground.
  GameObject& other = makeObject(fx.scene(), "other", Vec3(5, 0.25f, 0));
  addBody(other);
  BoxCollider& otherBox = addBox(other, Vec3(0.5f));
  fx.frames(50, kDt);
  EXPECT_NEAR(other.transform().position().y, 0.25f, 0.05f);
  otherBox.isTrigger = true;
  fx.frames(50, kDt);
  EXPECT_LT(other.transform().position().y, -1.0f);
}

TEST(Rigidbody, TheSameSceneGivesTheSameResultEveryRun) {
  auto run = [] {
    EngineFixture fx;
    makeGround(fx.scene(), 0.3f);
    std::vector<GameObject*> pieces;
    for (int i = 0; i < 40; ++i) {
      GameObject& o = makeObject(fx.scene(), otlak::concat("p", std::to_string(i)),
                                 Vec3((i % 5) * 0.3f, 1.0f + i * 0.4f, (i / 5) * 0.2f));
      Rigidbody& rb = addBody(o);
      addBox(o, Vec3(0.5f)).restitution = 0.4f;
      rb.setVelocity(Vec3(0.1f * (i % 3), 0, -0.1f * (i % 4)));
      pieces.push_back(&o);
    }
    fx.seconds(3.0f);
    std::vector<float> out;
    for (GameObject* o : pieces) {
      const Vec3 p = o->transform().position();
      out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
  };
  EXPECT_EQ(run(), run());
}

TEST(Rigidbody, BadMassIsReportedAndTheBodyStillSimulates) {
  EngineFixture fx;
  GameObject& o = makeObject(fx.scene(), "o", Vec3(0, 10, 0));
  Rigidbody& rb = addBody(o);
  rb.mass = 0.0f;
  addBox(o, Vec3(1));
  fx.frames(5, kDt);
  EXPECT_TRUE(fx.engine().log().contains("Rigidbody on /o: mass must be a positive number"));
  EXPECT_LT(o.transform().position().y, 10.0f);
  EXPECT_EQ(fx.engine().log().errors().size(), 1u) << "reported once";
}

}  // namespace
}  // namespace otlak::test
