// Runner bodies under the real physics world: contacts and overlaps delivered by the engine.
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "tests/support/RunsWorld.h"

namespace {

using test::RunsWorld;

// A runner that has just been sent and creeps along (so it stays where the vehicles are put).
struct Creeping {
  RunsWorld w{{.slots = 1, .physics = true}};
  test::Slot& s;
  Creeping() : s(w.slots[0]) {
    w.route({{10, 0, 0, 90}}, eng::Vec3(0.f, 0.5f, 0.f));
    w.cars->CarMoveingTime = 100.f;
    w.awake();
    w.cars->ShootCar();
    w.ts.simulate(0.1);  // collider on
  }
  eng::Vec3 runner() const { return s.obj().transform().position(); }
};

TEST(RunsPhysics, TwoVehiclesHittingInOneStepGiveOneCrashReport) {
  Creeping c;
  c.w.cars->speedMultiplayer = 0.9f;
  const eng::Vec3 r = c.runner();
  // Both vehicles appear overlapping the runner's sides before the same physics step.
  c.w.vehicle("Cop", r + eng::Vec3(-0.95f, 0.f, 0.f));
  c.w.vehicle("Taxi", r + eng::Vec3(0.95f, 0.f, 0.f));
  c.w.ts.step();
  c.w.ts.simulate(0.5);
  EXPECT_EQ(c.w.events("crash").size(), 1u);
  EXPECT_EQ(RunsWorld::count(c.w.cars->Damaged, c.s), 1);
  EXPECT_TRUE(c.w.cars->InUse.empty());
  EXPECT_FLOAT_EQ(c.w.cars->speedMultiplayer, 0.975f);  // raised once
  EXPECT_EQ(c.s.car.flash->plays(), 1);
}

TEST(RunsPhysics, WreckIsThrownUpAndAwayFromTheContact) {
  Creeping c;
  const eng::Vec3 r = c.runner();
  // The vehicle meets the runner from the -x side.
  c.w.vehicle("Taxi", r + eng::Vec3(-0.95f, 0.f, 0.f));
  c.w.ts.step();
  ASSERT_EQ(c.w.events("crash").size(), 1u);
  const game::Unit::Blast& blast = c.s.car.unit->lastBlast();
  ASSERT_EQ(blast.count, 1);
  EXPECT_LT(blast.center.x, r.x);  // the contact lies on the vehicle's side
  c.w.ts.simulate(0.1);
  const eng::Vec3 body = c.s.car.unit->transform().position();
  EXPECT_GT(body.x, r.x + 0.05f);
  EXPECT_GT(body.y, r.y + 0.05f);
  const eng::Vec3 v = c.s.car.rb->velocity();
  EXPECT_GT(v.x, 0.f);
  EXPECT_GT(glm::length(c.s.car.rb->angularVelocity()), 0.1f);
}

TEST(RunsPhysics, TrafficTriggerOverlapHonksWithoutACrash) {
  Creeping c;
  const eng::Vec3 r = c.runner();
  auto& taxi = c.w.ts.make("Taxi");
  taxi.setActive(false);  // put together first, then brought in
  taxi.setTag("Trafic");
  // The runner faces +x (yaw 90): its box spans x from -1 to 1 around it.
  taxi.transform().setPosition(r + eng::Vec3(2.5f, 0.f, 0.f));
  taxi.addComponent<eng::RigidBody>().setKinematic(true);
  auto& sense = taxi.addComponent<eng::BoxCollider>();
  sense.size = eng::Vec3(3.1f, 1.f, 3.f);  // reaches 0.05 into the front of the runner's box
  sense.isTrigger = true;
  taxi.setActive(true);
  c.w.ts.simulate(0.1);
  EXPECT_EQ(c.w.countShots("Horn"), 1);
  EXPECT_TRUE(c.w.events("crash").empty());
  EXPECT_FALSE(c.s.unit->used);
}

TEST(RunsPhysics, CollidersAreOffUntilTheLaunchDelayHasPassed) {
  RunsWorld w({.slots = 1, .physics = true});
  w.route({{10, 0, 0, 90}}, eng::Vec3(0.f, 0.5f, 0.f));
  w.cars->CarMoveingTime = 100.f;
  w.slots[0].car.extra->isTrigger = true;  // only the body's own collider can be hit
  w.awake();
  w.vehicle("Parked", eng::Vec3(0.f, 0.5f, 0.f));  // right on the origin
  w.cars->ShootCar();
  w.ts.simulate(0.03);
  EXPECT_TRUE(w.events("crash").empty());
  w.ts.simulate(0.1);
  EXPECT_EQ(w.events("crash").size(), 1u);
}

}  // namespace
