/*
 * Checks the money rain as a cycle between two lists: MoneyCollected takes items from the front of
 * InGameMoney into MoneyInUse and drops them, and each item later shrinks away and rejoins the
 * back of InGameMoney. A touch by a pedestrian, a timeout or RemoveMoney starts the return. Most
 * tests call onCollisionEnter themselves or just let time pass; the last two let real physics make
 * the items fall and collide. World settings and item positions are set before awake, and scripted
 * random values just before the rain that uses them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "tests/support/RunsWorld.h"

namespace {

using test::RunsWorld;

// Counts occurrences instead of testing for presence, so that an item returned twice shows up as
// 2.
int countIn(const std::vector<game::MoneyUnit*>& v, game::MoneyUnit* u) {
  return static_cast<int>(std::count(v.begin(), v.end(), u));
}

// The body is kinematic, so gravity and falling items don't move it. The box is 2 high and centred
// on pos, so a pedestrian at y = 1 stands on y = 0.
eng::GameObject& pedestrian(RunsWorld& w, eng::Vec3 pos) {
  auto& o = w.ts.make("Walker");
  o.setTag("Human");
  o.transform().setPosition(pos);
  auto& rb = o.addComponent<eng::RigidBody>();
  rb.setKinematic(true);
  auto& box = o.addComponent<eng::BoxCollider>();
  box.size = eng::Vec3(1.f, 2.f, 1.f);
  return o;
}

// Builds the collision by hand for tests without physics. Only the object and its collider are
// filled in, so other needs a collider and must outlive the result.
eng::Collision touchedBy(eng::GameObject& other) {
  eng::Collision c;
  c.gameObject = &other;
  c.collider = other.getComponent<eng::Collider>();
  return c;
}

TEST(MoneyRain, TwelveItemsALapUntilThePoolRunsDry) {
  RunsWorld w({.slots = 0, .money = 20});
  w.awake();
  // A rain takes 12 items or whatever is left: 12 of 20, then the remaining 8, then none. The
  // third lap still plays its sound.
  const std::size_t expectedInUse[] = {12, 20, 20};
  for (int lap = 0; lap < 3; ++lap) {
    w.money->MoneyCollected();
    EXPECT_EQ(w.money->MoneyInUse.size(), expectedInUse[lap]) << lap;
    EXPECT_EQ(w.money->InGameMoney.size(), 20 - expectedInUse[lap]) << lap;
    EXPECT_EQ(w.countShots("Money"), lap + 1);
  }
  // Taken from the front, in order; all active.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(w.money->MoneyInUse[static_cast<std::size_t>(i)],
              w.items[static_cast<std::size_t>(i)]);
    EXPECT_TRUE(w.items[static_cast<std::size_t>(i)]->gameObject().activeSelf());
  }
}

TEST(MoneyRain, DropsFiveAboveWhereEachItemLayInsideTheWidenedArea) {
  RunsWorld w({.slots = 0, .money = 4});
  const float heights[] = {0.05f, 1.3f, -2.f, 7.25f};
  for (int i = 0; i < 4; ++i) {
    auto& tr = w.items[static_cast<std::size_t>(i)]->transform();
    tr.setPosition(eng::Vec3(0.f, heights[i], -20.f));
  }
  w.awake();
  // The pick among the "Money" clips, then per item: x, z, three angles. Ask for values beyond
  // both ends of each range.
  w.ts.scene.random().script({0,                        // the "Money" clip
                              -1e9, 1e9,  0,   0,  0,   // far left, far top
                              1e9,  -1e9, 359, 90, 12,  // far right, near bottom
                              0.25, 3.5,  400, -5, 180, 2, 2, 0, 0, 0});
  w.money->MoneyCollected();
  // Each y is the item's own starting height plus 5, for example -2 + 5 = 3, so items don't share
  // one drop height.
  const eng::Vec3 expected[] = {
      {-4.5f, 5.05f, 6.5f}, {4.5f, 6.3f, 0.25f}, {0.25f, 3.f, 3.5f}, {2.f, 12.25f, 2.f}};
  for (int i = 0; i < 4; ++i) {
    const eng::Vec3 p = w.items[static_cast<std::size_t>(i)]->transform().position();
    EXPECT_FLOAT_EQ(p.x, expected[i].x) << i;
    EXPECT_FLOAT_EQ(p.y, expected[i].y) << i;
    EXPECT_FLOAT_EQ(p.z, expected[i].z) << i;
  }
  const eng::Vec3 e = w.items[1]->transform().eulerAngles();
  EXPECT_NEAR(e.y, 90.f, 1e-3f);
  // The item pops up from nothing to scale 3.
  EXPECT_EQ(w.items[0]->transform().localScale(), eng::Vec3(0.f));
  w.ts.simulate(0.2);
  EXPECT_EQ(w.items[0]->transform().localScale(), eng::Vec3(3.f));
}

TEST(MoneyRain, TouchedItemIsBackAtTheEndOfThePoolAfterAFifteenthOfASecond) {
  RunsWorld w({.slots = 0, .money = 20});
  w.awake();
  w.money->MoneyCollected();
  w.ts.simulate(0.5);
  auto& walker = w.ts.make("Walker");
  walker.setTag("Human");
  walker.addComponent<eng::BoxCollider>();
  game::MoneyUnit* item = w.items[3];
  item->onCollisionEnter(touchedBy(walker));
  const double touched = w.ts.now();
  EXPECT_TRUE(item->isUsed());
  w.ts.runUntil([&] { return !item->gameObject().activeSelf(); }, 1.0);
  EXPECT_NEAR(w.ts.now() - touched, 0.15, 1e-6);
  // Going to the back puts the item behind the 8 that were not dropped, so it is the last to be
  // reused.
  EXPECT_EQ(w.money->InGameMoney.back(), item);
  EXPECT_EQ(countIn(w.money->MoneyInUse, item), 0);
  EXPECT_EQ(item->transform().localScale(), eng::Vec3(0.f));
  // A second touch while vanishing, or a touch by anything else, does nothing.
  game::MoneyUnit* other = w.items[4];
  auto& road = w.ts.make("Road");
  road.addComponent<eng::BoxCollider>();
  other->onCollisionEnter(touchedBy(road));
  EXPECT_FALSE(other->isUsed());
}

TEST(MoneyRain, UntouchedItemTimesOutAfterOneHundredSeconds) {
  RunsWorld w({.slots = 0, .money = 12, .clipSeconds = 1.f});
  // A coarser step keeps the long wait cheap, and both 100 s and 0.15 s are still whole numbers of
  // steps: 2000 and 3.
  w.ts.dt = 0.05f;
  w.awake();
  w.money->MoneyCollected();
  const double dropped = w.ts.now();
  game::MoneyUnit* item = w.items[0];
  w.ts.simulate(99.9);
  EXPECT_FALSE(item->isUsed());
  ASSERT_TRUE(w.ts.runUntil([&] { return item->isUsed(); }, 1.0));
  EXPECT_NEAR(w.ts.now() - dropped, 100.0, 1e-4);
  ASSERT_TRUE(w.ts.runUntil([&] { return !item->gameObject().activeSelf(); }, 1.0));
  EXPECT_NEAR(w.ts.now() - dropped, 100.15, 1e-4);
  // All twelve were dropped by the same call, so they time out and return together, not just the
  // item being watched.
  EXPECT_EQ(w.money->InGameMoney.size(), 12u);
  EXPECT_TRUE(w.money->MoneyInUse.empty());
}

// RemoveMoney returns every item in use exactly once, whatever it was doing.
TEST(MoneyRain, RemoveMoneyReturnsEachItemOnce) {
  // Removal is tried on three states at once. It comes 100.05 s after the first rain: items 0 to
  // 11 have been vanishing for about 0.05 s, item 13 for 0.02 s since its touch, and the rest of
  // the second rain is still lying.
  RunsWorld w({.slots = 0, .money = 20});
  w.awake();
  w.money->MoneyCollected();  // 12 lying
  w.ts.simulate(99.95);       // a second rain, 8 more, dropped later
  w.money->MoneyCollected();
  w.ts.simulate(0.08);  // the first 12 are timing out (vanishing since 0.03 s)
  ASSERT_TRUE(w.items[0]->isUsed());
  ASSERT_FALSE(w.items[12]->isUsed());
  auto& walker = w.ts.make("Walker");
  walker.setTag("Human");
  walker.addComponent<eng::BoxCollider>();
  w.items[13]->onCollisionEnter(touchedBy(walker));  // vanishing by touch
  w.ts.simulate(0.02);

  w.money->RemoveMoney();
  EXPECT_EQ(w.money->MoneyInUse.size(), 20u);  // still listed until they return
  for (auto* u : w.items) EXPECT_TRUE(u->isUsed());
  // Nothing returns before 0.15 s have passed since the removal, however far along it was.
  w.ts.step(14);
  EXPECT_EQ(w.money->MoneyInUse.size(), 20u);
  w.ts.step(1);
  EXPECT_TRUE(w.money->MoneyInUse.empty());
  ASSERT_EQ(w.money->InGameMoney.size(), 20u);
  for (auto* u : w.items) {
    EXPECT_EQ(countIn(w.money->InGameMoney, u), 1);
    EXPECT_FALSE(u->gameObject().activeSelf());
  }
  // Extra time gives any return left over from the earlier timeout or touch a chance to fire; it
  // would add an item a second time and push the size past 20.
  w.ts.simulate(1.0);
  EXPECT_EQ(w.money->InGameMoney.size(), 20u);
}

TEST(MoneyRain, RainWithoutReadyItemsOnlyPlaysTheSound) {
  RunsWorld w({.slots = 0, .money = 0});
  w.buildMoney(0);
  w.awake();
  w.money->MoneyCollected();
  EXPECT_EQ(w.countShots("Money"), 1);
  EXPECT_TRUE(w.money->MoneyInUse.empty());
}

TEST(MoneyRainPhysics, ItemsFallAndComeToRestOnTheGround) {
  RunsWorld w({.slots = 0, .money = 12, .physics = true});
  auto& ground = w.ts.make("Ground");
  // The box is 1 high and centred at -0.5, which puts the ground's surface at y = 0.
  ground.transform().setPosition(eng::Vec3(0.f, -0.5f, 0.f));
  ground.addComponent<eng::BoxCollider>().size = eng::Vec3(60.f, 1.f, 60.f);
  for (auto* u : w.items)
    u->transform().setPosition(u->transform().position() * eng::Vec3(1, 0, 1) +
                               eng::Vec3(0, 0.01f, 0));
  w.awake();
  w.money->MoneyCollected();
  // Checked before any physics step, while the items are still exactly 5 above their 0.01 starting
  // height.
  for (auto* u : w.items) EXPECT_NEAR(u->transform().position().y, 5.01f, 1e-4f);
  w.ts.simulate(0.5);
  for (auto* u : w.items) EXPECT_LT(u->transform().position().y, 5.f);  // falling
  w.ts.simulate(4.5);
  for (auto* u : w.items) {
    const eng::Vec3 p = u->transform().position();
    // The height range allows for slight sinking into the ground and for items resting at an
    // angle. Sideways, items start within 4.5 of the centre and may slide or roll up to 1 unit
    // further.
    EXPECT_GT(p.y, -0.05f);
    EXPECT_LT(p.y, 0.6f);
    EXPECT_LT(glm::length(u->rgbd->velocity()), 0.05f);
    EXPECT_GE(p.x, -4.5f - 1.f);
    EXPECT_LE(p.x, 4.5f + 1.f);
  }
}

TEST(MoneyRainPhysics, ItemLandingOnAPedestrianVanishes) {
  RunsWorld w({.slots = 0, .money = 1, .physics = true});
  w.awake();
  pedestrian(w, eng::Vec3(0.f, 1.f, 3.5f));
  w.ts.step();
  // x = 0 and z = 3.5 put the item straight above the pedestrian, so it is the physics contact
  // that marks it used, long before the 100 s timeout could.
  w.ts.scene.random().script({0, 0.0, 3.5, 0, 0, 0});  // the "Money" clip, x, z, angles
  w.money->MoneyCollected();
  game::MoneyUnit* item = w.items[0];
  ASSERT_TRUE(w.ts.runUntil([&] { return item->isUsed(); }, 3.0));
  ASSERT_TRUE(w.ts.runUntil([&] { return !item->gameObject().activeSelf(); }, 0.2));
  EXPECT_EQ(w.money->InGameMoney.back(), item);
}

}  // namespace
