#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsRig.h"

namespace {

using eng::ForceMode;
using eng::Vec3;
using test::PhysicsRig;

void expectNear(Vec3 got, Vec3 want, float tol) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

TEST(RigidBody, SphereFallsAndComesToRestOnStaticFloor) {
  PhysicsRig r;
  r.floor();
  auto& ball = r.sphere("ball", Vec3(0, 3, 0));
  auto& rb = PhysicsRig::body(ball);
  r.ts.awake();
  // Free fall for 25 steps of 0.02 s (semi-implicit Euler): v = -g n dt,
  // y = 3 - g dt^2 n (n + 1) / 2.
  r.ts.step(25);
  EXPECT_EQ(r.world().steps(), 25u);
  EXPECT_NEAR(rb.velocity().y, -9.81f * 0.5f, 1e-3f);
  EXPECT_NEAR(ball.transform().position().y, 3.f - 9.81f * 0.0004f * 325.f, 1e-3f);
  r.ts.simulate(3.5);
  expectNear(ball.transform().position(), Vec3(0, 0.5f, 0), 0.03f);
  EXPECT_LT(glm::length(rb.velocity()), 0.05f);
}

// Fixed steps of 0.02 s follow the frame time, at most five a frame: a longer frame drops the
// backlog instead of catching up later, so physics time lags game time only on such frames.
struct StepCase {
  float dt;
  int frames;
  std::uint64_t steps;
};

class FixedStepTest : public ::testing::TestWithParam<StepCase> {};

TEST_P(FixedStepTest, StepsDueForTheFrameTimeAtMostFiveAFrame) {
  const StepCase c = GetParam();
  PhysicsRig r(c.dt);
  auto& ball = r.sphere("ball", Vec3(0, 100, 0));
  auto& rb = PhysicsRig::body(ball);
  r.ts.awake();
  r.ts.step(c.frames);
  EXPECT_EQ(r.world().steps(), c.steps);
  // Free fall for that many steps, whatever the game clock says: v = -g n h,
  // y = 100 - g h^2 n (n + 1) / 2 with h = 0.02.
  const float n = static_cast<float>(c.steps);
  EXPECT_NEAR(rb.velocity().y, -9.81f * 0.02f * n, 1e-3f);
  EXPECT_NEAR(ball.transform().position().y, 100.f - 9.81f * 0.0004f * n * (n + 1.f) / 2.f, 2e-3f);
}

INSTANTIATE_TEST_SUITE_P(Table, FixedStepTest,
                         ::testing::Values(StepCase{0.01f, 10, 5}, StepCase{0.02f, 10, 10},
                                           StepCase{0.03f, 10, 15}, StepCase{0.04f, 10, 20},
                                           StepCase{0.1f, 10, 50},  // five a frame, the cap
                                           StepCase{0.2f, 10, 50},  // the rest is dropped
                                           StepCase{0.5f, 10, 50}));

TEST(RigidBody, AHitchIsNotCaughtUpOnLater) {
  PhysicsRig r;
  auto& ball = r.sphere("ball", Vec3(0, 100, 0));
  PhysicsRig::body(ball);
  r.ts.awake();
  r.ts.scene.frame(0.5f);  // five steps; the other 0.4 s are dropped
  EXPECT_EQ(r.world().steps(), 5u);
  r.ts.step(10);  // frames of one step each, none more
  EXPECT_EQ(r.world().steps(), 15u);
  // A fraction of a step is kept, not dropped: three frames of 0.03 s give four steps.
  r.ts.dt = 0.03f;
  r.ts.step(3);
  EXPECT_EQ(r.world().steps(), 19u);
}

TEST(RigidBody, WithoutGravityStaysPut) {
  PhysicsRig r;
  auto& ball = r.sphere("ball", Vec3(1, 3, 2));
  auto& rb = PhysicsRig::body(ball);
  rb.setUseGravity(false);
  r.ts.awake();
  r.ts.simulate(2.0);
  expectNear(ball.transform().position(), Vec3(1, 3, 2), 1e-5f);
  expectNear(rb.velocity(), Vec3(0.f), 1e-6f);
  // Switched on later, it falls.
  rb.setUseGravity(true);
  r.ts.simulate(0.5);
  EXPECT_LT(ball.transform().position().y, 2.f);
}

TEST(RigidBody, WorldScaleSizesTheShapes) {
  struct Case {
    Vec3 parentScale;
    Vec3 ownScale;
    float restY;
  };
  for (const Case c : {Case{Vec3(1), Vec3(1), 0.5f}, Case{Vec3(1), Vec3(2), 1.f},
                       Case{Vec3(3), Vec3(1), 1.5f}, Case{Vec3(1), Vec3(1, 0.5f, 2), 1.f}}) {
    PhysicsRig r;
    r.floor();
    auto& holder = r.ts.make("holder");
    holder.transform().setLocalScale(c.parentScale);
    auto& ball = r.sphere("ball", Vec3(0, 4, 0), 0.5f, &holder);
    ball.transform().setLocalScale(c.ownScale);
    PhysicsRig::body(ball);
    r.ts.awake();
    r.ts.simulate(4.0);
    EXPECT_NEAR(ball.transform().position().y, c.restY, 0.03f)
        << c.ownScale.x << " " << c.parentScale.x;
  }
}

struct FreezeCase {
  const char* name;
  int constraints;
  bool gravity;
  Vec3 velocity;
  Vec3 angular;
  Vec3 moves;  // 1 where the position must change, 0 where it must not
  Vec3 spins;  // 1 where angular velocity must remain, 0 where it must be zero
};

class RigidBodyFreeze : public ::testing::TestWithParam<FreezeCase> {};

TEST_P(RigidBodyFreeze, FrozenAxesDoNotMove) {
  const FreezeCase c = GetParam();
  PhysicsRig r;
  auto& ball = r.sphere("ball", Vec3(0, 5, 0));
  auto& rb = PhysicsRig::body(ball);
  rb.angularDrag = 0.f;
  rb.setUseGravity(c.gravity);
  rb.setConstraints(c.constraints);
  r.ts.awake();
  rb.setVelocity(c.velocity);
  rb.setAngularVelocity(c.angular);
  const eng::Quat q0 = ball.transform().rotation();
  r.ts.simulate(0.5);
  const Vec3 d = ball.transform().position() - Vec3(0, 5, 0);
  for (int i = 0; i < 3; ++i) {
    if (c.moves[i] > 0.f) {
      EXPECT_GT(std::fabs(d[i]), 0.1f) << "axis " << i;
    } else {
      EXPECT_NEAR(d[i], 0.f, 1e-4f) << "axis " << i;
      EXPECT_NEAR(rb.velocity()[i], 0.f, 1e-5f) << "axis " << i;
    }
    if (c.spins[i] > 0.f) {
      EXPECT_NEAR(rb.angularVelocity()[i], c.angular[i], 0.05f) << "axis " << i;
    } else {
      EXPECT_NEAR(rb.angularVelocity()[i], 0.f, 1e-5f) << "axis " << i;
    }
  }
  if (c.spins == Vec3(0.f)) {
    EXPECT_GT(std::fabs(glm::dot(q0, ball.transform().rotation())), 0.9999f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RigidBodyFreeze,
    ::testing::Values(
        FreezeCase{"free", eng::kFreezeNone, false, Vec3(1, 1, 1), Vec3(1, 2, 3), Vec3(1, 1, 1),
                   Vec3(1, 1, 1)},
        FreezeCase{"posY_gravity", eng::kFreezePositionY, true, Vec3(0), Vec3(0), Vec3(0), Vec3(0)},
        FreezeCase{"posX", eng::kFreezePositionX, false, Vec3(1, 1, 1), Vec3(0), Vec3(0, 1, 1),
                   Vec3(0)},
        FreezeCase{"posXZ", eng::kFreezePositionX | eng::kFreezePositionZ, true, Vec3(2, 0, 2),
                   Vec3(0), Vec3(0, 1, 0), Vec3(0)},
        FreezeCase{"position", eng::kFreezePosition, true, Vec3(1, 1, 1), Vec3(1, 2, 3), Vec3(0),
                   Vec3(1, 1, 1)},
        FreezeCase{"rotation", eng::kFreezeRotation, false, Vec3(1, 0, 0), Vec3(1, 2, 3),
                   Vec3(1, 0, 0), Vec3(0)},
        FreezeCase{"rotY", eng::kFreezeRotationY, false, Vec3(0), Vec3(1, 2, 0), Vec3(0),
                   Vec3(1, 0, 1)},
        FreezeCase{"all", eng::kFreezeAll, true, Vec3(1, 1, 1), Vec3(1, 2, 3), Vec3(0), Vec3(0)}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(RigidBody, AllFrozenBodyIsCarriedByItsTransformAndFallsWhenReleased) {
  PhysicsRig r;
  r.floor();
  auto& carrier = r.ts.make("carrier");
  auto& car = r.box("car", Vec3(0, 2, 0), Vec3(1), &carrier);
  auto& rb = PhysicsRig::body(car);
  rb.setConstraints(eng::kFreezeAll);
  r.ts.awake();
  for (int i = 0; i < 50; ++i) {
    carrier.transform().setPosition(Vec3(0.1f * static_cast<float>(i), 0, 0));
    r.ts.step();
  }
  // Gravity did nothing; the Transform was never overwritten; the physics shape went along.
  expectNear(car.transform().position(), Vec3(4.9f, 2, 0), 1e-4f);
  eng::RayHit hit;
  ASSERT_TRUE(r.world().raycast(Vec3(4.9f, 10, 0), Vec3(0, -1, 0), 20.f, ~0u, hit));
  EXPECT_EQ(hit.collider, &PhysicsRig::col(car));
  EXPECT_NEAR(hit.point.y, 2.5f, 1e-3f);
  // Released: no constraints, it falls onto the floor and stays there.
  rb.setConstraints(eng::kFreezeNone);
  r.ts.simulate(2.0);
  EXPECT_NEAR(car.transform().position().y, 0.5f, 0.03f);
  EXPECT_NEAR(car.transform().position().x, 4.9f, 0.05f);
}

TEST(RigidBody, MovedByCodeDynamicBodyTeleportsAndKeepsSimulating) {
  PhysicsRig r;
  r.floor();
  auto& ball = r.sphere("ball", Vec3(0, 0.5f, 0));
  auto& rb = PhysicsRig::body(ball);
  r.ts.awake();
  r.ts.simulate(3.0);  // resting, asleep by now
  rb.setVelocity(Vec3(0.f));
  ball.transform().setPosition(Vec3(2, 5, 1));
  r.ts.step();
  EXPECT_NEAR(ball.transform().position().x, 2.f, 1e-4f);
  EXPECT_LT(ball.transform().position().y, 5.f);
  EXPECT_GT(ball.transform().position().y, 4.9f);
  r.ts.simulate(3.0);
  expectNear(ball.transform().position(), Vec3(2, 0.5f, 1), 0.03f);
}

struct ExplosionCase {
  const char* name;
  Vec3 center;
  float radius;
  float upwards;
  Vec3 expected;  // velocity change of a 2 kg body at the origin, force 100, impulse
};

class RigidBodyExplosion : public ::testing::TestWithParam<ExplosionCase> {};

TEST_P(RigidBodyExplosion, PushesAwayWithLinearFalloff) {
  const ExplosionCase c = GetParam();
  PhysicsRig r;
  auto& ball = r.sphere("ball", Vec3(0));
  auto& rb = PhysicsRig::body(ball, 2.f);
  rb.setUseGravity(false);
  r.ts.awake();
  rb.addExplosionForce(100.f, c.center, c.radius, c.upwards, ForceMode::Impulse);
  expectNear(rb.velocity(), c.expected, 1e-3f);
}

const float kS10 = std::sqrt(10.f);

INSTANTIATE_TEST_SUITE_P(
    Table, RigidBodyExplosion,
    ::testing::Values(
        // 100 * (1 - d / 5) / 2 kg along the line from the centre to the body.
        ExplosionCase{"near", Vec3(-1, 0, 0), 5.f, 0.f, Vec3(40, 0, 0)},
        ExplosionCase{"farther", Vec3(0, 0, -2), 5.f, 0.f, Vec3(0, 0, 30)},
        ExplosionCase{"farther_still", Vec3(4, 0, 0), 5.f, 0.f, Vec3(-10, 0, 0)},
        ExplosionCase{"below_lifts", Vec3(0, -1, 0), 5.f, 0.f, Vec3(0, 40, 0)},
        // The centre lowered by 1 for the direction only: (3, 1, 0) / sqrt(10), strength at d=3.
        ExplosionCase{"upwards_modifier", Vec3(-3, 0, 0), 5.f, 1.f,
                      Vec3(20 * 3 / kS10, 20 * 1 / kS10, 0)},
        ExplosionCase{"at_radius", Vec3(-5, 0, 0), 5.f, 0.f, Vec3(0)},
        ExplosionCase{"beyond_radius", Vec3(0, 6, 0), 5.f, 0.f, Vec3(0)},
        ExplosionCase{"zero_radius", Vec3(-1, 0, 0), 0.f, 0.f, Vec3(0)}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(RigidBody, ForceModesScaleByStepAndMass) {
  struct Case {
    ForceMode mode;
    float factor;  // velocity change per unit of push on a 2 kg body after one step
  };
  for (const Case c :
       {Case{ForceMode::Impulse, 0.5f}, Case{ForceMode::Force, 0.5f * 0.02f},
        Case{ForceMode::VelocityChange, 1.f}, Case{ForceMode::Acceleration, 0.02f}}) {
    PhysicsRig r;
    auto& ball = r.sphere("ball", Vec3(0));
    auto& rb = PhysicsRig::body(ball, 2.f);
    rb.setUseGravity(false);
    r.ts.awake();
    rb.addForce(Vec3(10, 0, 0), c.mode);
    r.ts.step();
    EXPECT_NEAR(rb.velocity().x, 10.f * c.factor, 1e-4f) << static_cast<int>(c.mode);
    // A continuous push lasts one step only.
    r.ts.step();
    EXPECT_NEAR(rb.velocity().x, 10.f * c.factor, 1e-4f) << static_cast<int>(c.mode);
  }
  // The explosion in Force mode is the impulse spread over one step.
  PhysicsRig r;
  auto& ball = r.sphere("ball", Vec3(0));
  auto& rb = PhysicsRig::body(ball, 2.f);
  rb.setUseGravity(false);
  r.ts.awake();
  rb.addExplosionForce(100.f, Vec3(-1, 0, 0), 5.f, 0.f, ForceMode::Force);
  r.ts.step();
  EXPECT_NEAR(rb.velocity().x, 40.f * 0.02f, 1e-4f);
}

TEST(RigidBody, PushesWakeSleepingBodies) {
  PhysicsRig r;
  r.floor();
  auto& ball = r.sphere("ball", Vec3(0, 0.5f, 0));
  auto& rb = PhysicsRig::body(ball);
  r.ts.awake();
  r.ts.simulate(4.0);  // long enough to fall asleep
  rb.addExplosionForce(300.f, Vec3(0, 0.3f, 0), 3.f, 0.f, ForceMode::Impulse);
  EXPECT_GT(rb.velocity().y, 10.f);
  r.ts.step(5);
  EXPECT_GT(ball.transform().position().y, 1.f);
  rb.addTorque(Vec3(0, 5, 0), ForceMode::Impulse);
  EXPECT_GT(rb.angularVelocity().y, 1.f);
}

TEST(RigidBody, KinematicBodyIgnoresGravityAndPushesDynamicOnes) {
  PhysicsRig r;
  auto& paddle = r.box("paddle", Vec3(-2, 0, 0), Vec3(1, 1, 1));
  auto& k = PhysicsRig::body(paddle);
  k.setKinematic(true);
  auto& ball = r.sphere("ball", Vec3(0, 0, 0));
  PhysicsRig::body(ball).setUseGravity(false);
  r.ts.awake();
  for (int i = 0; i < 40; ++i) {
    paddle.transform().setPosition(Vec3(-2.f + 0.1f * static_cast<float>(i), 0, 0));
    r.ts.step();
  }
  EXPECT_NEAR(paddle.transform().position().y, 0.f, 1e-6f);
  EXPECT_GT(ball.transform().position().x, 1.5f);  // pushed ahead of the paddle
}

// An object moved by code that is switched on and placed in the same frame (a vehicle sent
// again from its origin) is placed, not moved: the jump is no velocity, neither its own nor in
// the contact it begins. Motion by code before and after still counts.
struct PlacedCase {
  const char* name;
  bool body;  // a kinematic rigid body, else a collider without a body
};
class PlacedByCode : public ::testing::TestWithParam<PlacedCase> {};

TEST_P(PlacedByCode, ThePlacementIsNoVelocity) {
  PhysicsRig r;
  auto& mover = r.box("mover", Vec3(-30, 0, 0), Vec3(1, 1, 1));
  eng::RigidBody* k = nullptr;
  if (GetParam().body) {
    k = &PhysicsRig::body(mover);
    k->setKinematic(true);
  }
  auto& ball = r.sphere("ball", Vec3(0, 0, 0));
  auto& ballBody = PhysicsRig::body(ball);
  ballBody.setUseGravity(false);
  ballBody.angularDrag = 0.f;
  auto& hits = PhysicsRig::rec(ball);
  r.ts.awake();
  // Moving at 5 m/s (0.1 per step), well away from the ball.
  for (int i = 1; i <= 5; ++i) {
    mover.transform().setPosition(Vec3(-30.f + 0.1f * static_cast<float>(i), 0, 0));
    r.ts.step();
  }
  if (k) {
    EXPECT_NEAR(k->velocity().x, 5.f, 1e-3f);
  }
  mover.setActive(false);
  r.ts.step();

  // On again and placed 29 m away, overlapping the ball by 5 cm.
  mover.setActive(true);
  mover.transform().setPosition(Vec3(-0.95f, 0, 0));
  r.ts.step();
  if (k) expectNear(k->velocity(), Vec3(0.f), 1e-4f);
  ASSERT_EQ(hits.hits.size(), 1u);
  EXPECT_LT(glm::length(hits.hits[0].c.relativeVelocity), 1e-3f);
  EXPECT_LT(glm::length(ballBody.velocity()), 3.f);  // pushed apart, not flung

  // Moving on from there is motion again.
  mover.transform().setPosition(Vec3(-1.05f, 0, 0));
  r.ts.step();
  if (k) {
    EXPECT_NEAR(k->velocity().x, -5.f, 1e-3f);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, PlacedByCode,
                         ::testing::Values(PlacedCase{"KinematicBody", true},
                                           PlacedCase{"ColliderWithoutBody", false}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace

namespace {

struct ShapeCase {
  const char* name;
  std::function<void(eng::GameObject&)> add;
  Vec3 scale;
  float restY;  // height of the object's origin when resting on the floor
};

class ColliderShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ColliderShapes, RestOnTheFloorAtTheirScaledExtent) {
  const ShapeCase& c = GetParam();
  PhysicsRig r;
  r.floor();
  auto& o = r.ts.make("o");
  o.transform().setPosition(Vec3(0, 4, 0));
  o.transform().setLocalScale(c.scale);
  c.add(o);
  PhysicsRig::body(o).setConstraints(eng::kFreezeRotation);
  r.ts.awake();
  r.ts.simulate(3.0);
  EXPECT_NEAR(o.transform().position().y, c.restY, 0.03f);
}

template <class T>
std::function<void(eng::GameObject&)> with(std::function<void(T&)> set) {
  return [set](eng::GameObject& o) { set(o.addComponent<T>()); };
}

INSTANTIATE_TEST_SUITE_P(
    Table, ColliderShapes,
    ::testing::
        Values(ShapeCase{"box", with<eng::BoxCollider>([](auto& b) { b.size = Vec3(1, 2, 1); }),
                         Vec3(1), 1.f},
               ShapeCase{"box_scaled",
                         with<eng::BoxCollider>([](auto& b) { b.size = Vec3(1, 2, 1); }),
                         Vec3(1, 0.5f, 1), 0.5f},
               ShapeCase{"box_center",
                         with<eng::BoxCollider>([](auto& b) { b.center = Vec3(0, 1, 0); }), Vec3(1),
                         -0.5f},
               ShapeCase{"box_center_scaled",
                         with<eng::BoxCollider>([](auto& b) { b.center = Vec3(0, 1, 0); }), Vec3(2),
                         -1.f},
               ShapeCase{"sphere_radius",
                         with<eng::SphereCollider>([](auto& s) { s.radius = 0.25f; }), Vec3(1),
                         0.25f},
               ShapeCase{"capsule_y", with<eng::CapsuleCollider>([](auto&) {}), Vec3(1), 1.f},
               ShapeCase{"capsule_x", with<eng::CapsuleCollider>([](auto& k) { k.direction = 0; }),
                         Vec3(1), 0.5f},
               ShapeCase{"capsule_y_scaled_height", with<eng::CapsuleCollider>([](auto&) {}),
                         Vec3(1, 2, 1), 2.f},
               ShapeCase{"capsule_z_radius_from_xy",
                         with<eng::CapsuleCollider>([](auto& k) { k.direction = 2; }),
                         Vec3(1, 2, 1), 1.f},
               ShapeCase{
                   "two_boxes",
                   [](eng::GameObject& o) {
                     o.addComponent<eng::BoxCollider>();
                     o.addComponent<eng::BoxCollider>().center = Vec3(0, -1, 0);
                   },
                   Vec3(1), 1.5f}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(RigidBody, ScaleChangedInFlightResizesWithoutStopping) {
  PhysicsRig r;
  r.floor();
  auto& coin = r.sphere("coin", Vec3(0, 8, 0));
  auto& rb = PhysicsRig::body(coin);
  coin.transform().setLocalScale(Vec3(0.f));
  r.ts.awake();
  r.ts.step(10);
  coin.transform().setLocalScale(Vec3(2.f));
  r.ts.step(10);
  // Still in free fall after the resize: v = -g t.
  EXPECT_NEAR(rb.velocity().y, -9.81f * 0.4f, 1e-2f);
  r.ts.simulate(3.0);
  EXPECT_NEAR(coin.transform().position().y, 1.f, 0.03f);
}

}  // namespace
