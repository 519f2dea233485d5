/*
 * Drops a sphere from height 3 onto a wide static box and checks that it settles on top, with both
 * objects told of the contact exactly once.
 */
#include <gtest/gtest.h>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "tests/support/TestScene.h"

namespace {
struct Counter : eng::Component {
  int hits = 0;
  void onCollisionEnter(const eng::Collision&) override { ++hits; }
};
}  // namespace

TEST(PhysicsSmoke, SphereFallsOntoFloor) {
  test::TestScene ts;
  auto& floor = ts.make("floor");
  floor.addComponent<eng::BoxCollider>().size = eng::Vec3(10, 1, 10);
  // Half the floor's thickness below zero puts its top at y = 0, so the resting centre equals the
  // ball's radius.
  floor.transform().setPosition(eng::Vec3(0, -0.5f, 0));
  auto& ball = ts.make("ball");
  ball.transform().setPosition(eng::Vec3(0, 3, 0));
  ball.addComponent<eng::SphereCollider>();
  ball.addComponent<eng::RigidBody>();
  auto& c = ball.addComponent<Counter>();
  auto& fc = floor.addComponent<Counter>();
  ts.awake();
  ts.simulate(4.0);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
  EXPECT_EQ(c.hits, 1);
  EXPECT_EQ(fc.hits, 1);
}
