/*
 * Drives one pedestrian at a time through its life: walking to a destination, protesting there,
 * being paid or forced out, leaving, and returning to the pool to be sent again. Each test builds
 * a CrowdScene, calls awake() first and then send(), which scripts the random draws so that route
 * and pace are known. It then steps the clock and reads positions, temper and traced events. Time
 * moves in frames of 0.125 s unless a test sets another dt, so every wait lasts until the first
 * frame that reaches it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "tests/game/pedestrians/CrowdScene.h"

namespace {

using test::CrowdScene;
using test::Pedestrian;

// Sends the next pedestrian from `start` to `dest` (inside the money area) at `pace` seconds per
// unit; no other pedestrian follows for a long time. Returns the frame of the send.
std::uint64_t send(CrowdScene& s, eng::Vec3 start, eng::Vec3 dest, float pace) {
  s.starts[0]->transform().setPosition(start);
  s.level->HumanGap = {0.f, 0.f};
  // The draws are taken in this order: gap, start index, x, z, pace. The height in `dest` is never
  // passed on; the walk ends at 0.33 whatever it says.
  s.ts.scene.random().script({0, 0, dest.x, dest.z, pace});
  s.human->StartHumanMovement(s.level);
  // The order matters: the first wait is drawn inside the start call, while the gap is still zero.
  // Widening it before the step makes the next draw a long wait, so nobody else follows.
  s.level->HumanGap = {1000.f, 1000.f};
  s.ts.step(1);
  return s.ts.scene.clock().frameCount();
}

// A missing event gives -1, which no scene time equals, so a comparison fails instead of reading
// past the end.
double timeOf(const std::vector<std::string>& ev, std::size_t i = 0) {
  return i < ev.size() ? CrowdScene::number(ev[i], "t") : -1.0;
}

TEST(HumanUnit, WalksInAStraightLineAtItsPaceFacingTheDestination) {
  CrowdScene s;
  s.awake();
  const Pedestrian& p = s.people[0];
  // From (-4, 0.33, 19) to (0, 0.33, 22): 5 units at 1 s per unit.
  const std::uint64_t f0 = send(s, {-4, 0.33f, 19}, {0, 0, 22}, 1.f);
  EXPECT_NEAR(p.pos().x, -4.f, 1e-5f);
  const eng::Vec3 e = p.unit->transform().eulerAngles();
  // Yaw is measured from +z towards +x, so the arguments are dx = 4 and dz = 3, about 53.13
  // degrees.
  EXPECT_NEAR(e.y, glm::degrees(std::atan2(4.f, 3.f)), 1e-3f);
  EXPECT_NEAR(e.x, 0.f, 1e-3f);
  EXPECT_NEAR(e.z, 0.f, 1e-3f);
  s.ts.step(20);  // 2.5 s into the walk: halfway
  EXPECT_NEAR(p.pos().x, -2.f, 1e-4f);
  EXPECT_NEAR(p.pos().z, 20.5f, 1e-4f);
  EXPECT_NEAR(p.pos().y, 0.33f, 1e-5f);
  ASSERT_TRUE(s.ts.runUntil([&] { return !s.humanEvents("arrived", &p).empty(); }, 10));
  EXPECT_EQ(s.ts.scene.clock().frameCount() - f0, 40u);  // 5 s of 0.125 s frames
  EXPECT_NEAR(p.pos().x, 0.f, 1e-5f);
  EXPECT_NEAR(p.pos().z, 22.f, 1e-5f);
  EXPECT_EQ(s.sounds("DarkNoti"), 1);
}

TEST(HumanUnit, WalkToItsOwnStartPointArrivesAtOnce) {
  CrowdScene s;
  s.awake();
  const Pedestrian& p = s.people[0];
  const std::uint64_t f0 = send(s, {1, 0.33f, 20}, {1, 0, 20}, 2.f);
  const auto arrived = s.humanEvents("arrived", &p);
  ASSERT_EQ(arrived.size(), 1u);
  // A walk of zero length takes no frame of its own: the arrival carries the same frame number as
  // the send.
  EXPECT_EQ(CrowdScene::number(arrived[0], "f"), f0);
  // It protests from there: the first jump one second later.
  s.ts.simulate(1.0);
  EXPECT_EQ(s.sounds("Angry"), 1);
}

TEST(HumanUnit, ProtestJumpsEveryTwoSecondsFromOneSecondAfterArrival) {
  CrowdScene s;
  s.awake();
  const Pedestrian& p = s.people[0];
  send(s, {0, 0.33f, 20}, {0, 0, 20}, 1.f);  // arrives at once
  const double a = s.ts.now();
  const float ground = p.mesh->position().y;
  std::vector<double> shouts, ups;
  float last = ground;
  while (s.ts.now() < a + 8.0) {
    s.ts.step(1);
    const float y = p.mesh->position().y;
    // The body rises by more than half a unit within a single frame, so comparing with the
    // previous frame finds the start of a jump and ignores the way down.
    if (y > last + 0.5f) ups.push_back(s.ts.now() - a);
    last = y;
  }
  for (const auto& l : s.events("sound", {"\"name\":\"Angry\""}))
    shouts.push_back(CrowdScene::number(l, "t") - a);
  // Exact comparison of doubles works here because 0.125 is a power of two and its sums carry no
  // rounding error.
  EXPECT_EQ(shouts, (std::vector<double>{1, 3, 5, 7}));
  EXPECT_EQ(ups, (std::vector<double>{1, 3, 5, 7}));
  // Anger is reported with every jump but the first.
  EXPECT_EQ(s.angerTimes(a), (std::vector<double>{3, 5, 7}));
  // Three reports at 5 each.
  EXPECT_FLOAT_EQ(s.lvl->PublicTemper, 15.f);
  EXPECT_NEAR(p.mesh->position().y, ground, 1e-5f);  // down again at 8 s
}

TEST(HumanUnit, SatisfiedJustBeforeAReportStillMakesIt) {
  CrowdScene s;
  s.awake();
  const Pedestrian& p = s.people[0];
  send(s, {0, 0.33f, 20}, {0, 0, 20}, 1.f);
  const double a = s.ts.now();
  // Leaving begins at 2.875 s and cuts the protest off 0.35 s later, at about 3.225 s, so the
  // report due at 3 s still gets through. Being satisfied comes first, while the temper is 0, and
  // the report then adds its 5.
  s.ts.simulate(2.875);  // 0.125 s before the first report
  for (int i = 0; i < 6; ++i) s.touch(p);
  s.ts.simulate(5);
  EXPECT_EQ(s.angerTimes(a), (std::vector<double>{3}));  // within the 0.35 s of leaving
  EXPECT_FLOAT_EQ(s.lvl->PublicTemper, 5.f);             // satisfaction at 0 stays 0
  EXPECT_EQ(s.humanEvents("left", &p).size(), 1u);
}

TEST(HumanUnit, SatisfactionLowersTheTemper) {
  CrowdScene s;
  s.awake();
  const Pedestrian& p = s.people[0];
  send(s, {0, 0.33f, 20}, {0, 0, 20}, 1.f);
  s.ts.simulate(7.5);  // reports at 3, 5, 7: temper 15
  ASSERT_FLOAT_EQ(s.lvl->PublicTemper, 15.f);
  for (int i = 0; i < 6; ++i) s.touch(p);
  // One satisfied pedestrian takes 7 off: 15 - 7 = 8.
  EXPECT_FLOAT_EQ(s.lvl->PublicTemper, 8.f);
}

TEST(HumanUnit, BodyWobblesInWorldYawWhileWalking) {
  CrowdScene s;
  s.awake();
  const Pedestrian& p = s.people[0];
  send(s, {-10, 0.33f, 0}, {2.5f, 0, 23.5f}, 2.f);  // a long walk, heading about 28 degrees
  std::vector<float> yaws;
  for (int i = 0; i < 4; ++i) {
    s.ts.step(3);  // 0.375 s: each 0.33 s wait ends on the third frame
    yaws.push_back(p.mesh->eulerAngles().y);
  }
  // The wobble swings between -5 (read as 355) and 5 degrees in world space. Were it added to the
  // heading of 28 degrees, the readings would be about 23 and 33.
  EXPECT_NEAR(yaws[0], 355.f, 1e-3f);
  EXPECT_NEAR(yaws[1], 5.f, 1e-3f);
  EXPECT_NEAR(yaws[2], 355.f, 1e-3f);
  EXPECT_NEAR(yaws[3], 5.f, 1e-3f);
}

TEST(HumanUnit, SixthMoneySatisfiesAndASeventhIsIgnored) {
  CrowdScene s;
  s.awake();
  const Pedestrian& p = s.people[0];
  send(s, {0, 0.33f, 20}, {0, 0, 20}, 1.f);
  s.touch(p, "Trafic");  // only money counts
  s.touch(p, "Untagged");
  EXPECT_EQ(p.unit->moneyCollected(), 0);
  for (int i = 1; i <= 5; ++i) {
    s.touch(p);
    EXPECT_EQ(p.unit->moneyCollected(), i);
  }
  EXPECT_EQ(s.sounds("MoneyCollect"), 5);
  EXPECT_TRUE(s.humanEvents("satisfied").empty());
  EXPECT_TRUE(p.col->enabled());

  s.touch(p);
  EXPECT_EQ(p.unit->moneyCollected(), 6);
  // The sixth note plays "SuckedIn" in place of the collect sound, so this count stays at five.
  EXPECT_EQ(s.sounds("MoneyCollect"), 5);
  EXPECT_EQ(s.sounds("SuckedIn"), 1);
  EXPECT_EQ(s.humanEvents("satisfied", &p).size(), 1u);
  EXPECT_FALSE(p.col->enabled());
  EXPECT_EQ(p.stars->plays(), 1);

  // touch() calls the contact handler directly, so the disabled collider cannot filter this one;
  // the unit itself has to ignore it.
  s.touch(p);
  EXPECT_EQ(p.unit->moneyCollected(), 6);
  EXPECT_EQ(s.sounds("SuckedIn"), 1);
  EXPECT_EQ(s.humanEvents("satisfied").size(), 1u);
}

TEST(HumanUnit, SatisfiedWhileWalkingStopsAfterAThirdOfASecondAndNeverProtests) {
  CrowdScene s;
  s.awake();
  const Pedestrian& p = s.people[0];
  // The distance is sqrt(12.5² + 23.5²), about 26.6 units, at 2 s each. The walk therefore cannot
  // end by itself during the test.
  send(s, {-10, 0.33f, 0}, {2.5f, 0, 23.5f}, 2.f);  // about 53 s of walking
  s.ts.simulate(1.0);
  for (int i = 0; i < 6; ++i) s.touch(p);
  const double t0 = s.ts.now();
  eng::Vec3 before = p.pos();
  // Holds the time of the last frame in which the position changed, which is when the walk really
  // stopped.
  double lastMove = t0;
  while (s.ts.now() < t0 + 3.0) {
    s.ts.step(1);
    if (glm::distance(p.pos(), before) > 1e-6f) lastMove = s.ts.now();
    before = p.pos();
  }
  // Still walking for 0.35 s (rounded up to whole frames: the walk takes its step in the frame
  // in which the leaving routine then stops it), then standing where it was.
  EXPECT_NEAR(lastMove - t0, 0.375, 1e-9);
  EXPECT_TRUE(s.humanEvents("arrived").empty());
  EXPECT_EQ(s.sounds("Angry"), 0);
  EXPECT_EQ(s.sounds("DarkNoti"), 0);
  s.ts.simulate(10);
  EXPECT_TRUE(s.angerTimes(0).empty());
  EXPECT_EQ(s.humanEvents("left", &p).size(), 1u);
  EXPECT_FALSE(p.obj().activeSelf());
}

TEST(HumanUnit, LeavingShrinksTheBodyAndRaisesTheIconThenReportsBack) {
  CrowdScene s;
  s.awake();
  const Pedestrian& p = s.people[0];
  send(s, {0, 0.33f, 22}, {0, 0, 22}, 1.f);
  // A colour other than white shows that leaving resets only the alpha and keeps the authored red,
  // green and blue.
  p.icon->color = {0.2f, 0.4f, 0.6f, 1.f};
  p.unit->forceRemove();
  EXPECT_TRUE(p.icon->gameObject().activeSelf());
  EXPECT_EQ(p.icon->transform().localPosition(), eng::Vec3(0, 1, 0));
  EXPECT_FLOAT_EQ(p.icon->color.a, 0.f);
  EXPECT_FLOAT_EQ(p.icon->color.r, 0.2f);
  // The icon faces the money area's parent node (at (0, 0, 20)).
  const eng::Vec3 toArea = glm::normalize(eng::Vec3(0, 0, 20) - p.icon->transform().position());
  EXPECT_NEAR(glm::dot(p.icon->transform().forward(), toArea), 1.f, 1e-4f);
  s.ts.simulate(0.5);
  // The body is already gone at 0.5 s, but the object must stay active because its icon is still
  // rising.
  EXPECT_EQ(p.mesh->localScale(), eng::Vec3(0.f));
  EXPECT_TRUE(p.obj().activeSelf());
  s.ts.simulate(0.55);  // 1.05 s: the rise of 0.9 s is over
  EXPECT_NEAR(p.icon->transform().localPosition().y, 5.f, 1e-5f);
  EXPECT_FLOAT_EQ(p.icon->color.a, 0.f);
  ASSERT_TRUE(s.ts.runUntil([&] { return !p.obj().activeSelf(); }, 1));
  EXPECT_FALSE(p.icon->gameObject().activeSelf());
  // It rejoins at the back of the pool, behind those that have waited longer.
  EXPECT_EQ(s.human->InGameHuman.back(), p.unit);
  EXPECT_TRUE(s.human->HumanInUse.empty());
}

TEST(HumanUnit, ForcedRemovalWhileLeavingReturnsItOnce) {
  CrowdScene s({.pedestrians = 2});
  s.awake();
  const Pedestrian& p = s.people[0];
  send(s, {0, 0.33f, 20}, {0, 0, 20}, 1.f);
  for (int i = 0; i < 6; ++i) s.touch(p);
  const double t0 = s.ts.now();
  s.ts.simulate(0.5);
  s.human->ForceRemoveHumans();
  // The second removal does start over, with another star burst, even though the pedestrian is
  // already leaving.
  EXPECT_EQ(p.stars->plays(), 2);
  s.ts.simulate(5);
  const auto left = s.humanEvents("left", &p);
  ASSERT_EQ(left.size(), 1u);
  // The first leaving reports after 0.375 + 1.0 = 1.375 s in whole frames. One counted from the
  // forced removal would come at about 1.875 s, outside the tolerance.
  EXPECT_NEAR(timeOf(left) - t0, 1.25, 0.25);  // the first leaving's report
  EXPECT_EQ(CrowdScene::count(s.human->InGameHuman, p), 1);
  EXPECT_EQ(CrowdScene::count(s.human->HumanInUse, p), 0);
  EXPECT_EQ(s.human->InGameHuman.size(), 2u);
}

TEST(HumanUnit, ResentPedestrianStartsAfresh) {
  // With a single pedestrian in the pool, the second send has to pick the same one.
  CrowdScene s({.pedestrians = 1});
  s.awake();
  const Pedestrian& p = s.people[0];
  send(s, {0, 0.33f, 20}, {0, 0, 20}, 1.f);
  s.ts.simulate(1.0);  // first jump: the body is up
  ASSERT_GT(p.mesh->localPosition().y, 0.5f);
  for (int i = 0; i < 6; ++i) s.touch(p);
  ASSERT_TRUE(s.ts.runUntil([&] { return !p.obj().activeSelf(); }, 3));
  EXPECT_EQ(p.mesh->localScale(), eng::Vec3(0.f));
  // The count and the zero scale stay as they were while it waits in the pool; the next send is
  // what resets them.
  EXPECT_EQ(p.unit->moneyCollected(), 6);

  send(s, {-10, 0.33f, 0}, {0, 0, 20}, 1.f);
  EXPECT_TRUE(p.obj().activeSelf());
  EXPECT_EQ(p.mesh->localScale(), eng::Vec3(1.f));
  // It left in the middle of a jump, so without this reset the body would walk above the ground.
  EXPECT_EQ(p.mesh->localPosition(), eng::Vec3(0.f));
  EXPECT_EQ(p.unit->moneyCollected(), 0);
  EXPECT_TRUE(p.col->enabled());
  s.touch(p);
  EXPECT_EQ(p.unit->moneyCollected(), 1);
}

TEST(HumanUnit, RealMoneyContactCountsUntilTheColliderIsOff) {
  CrowdScene s({.pedestrians = 1, .physics = true, .dt = 0.02f});
  s.awake();
  const Pedestrian& p = s.people[0];
  send(s, {0, 0.33f, 20}, {0, 0, 20}, 1.f);
  // Drops a note from `height` above the pedestrian. The note carries the rigid body, since the
  // pedestrian has only a collider moved by code.
  const auto drop = [&](float height) {
    eng::GameObject& m = s.ts.make("Cash");
    m.setTag("Money");
    m.transform().setPosition(p.pos() + eng::Vec3(0, height, 0));
    m.addComponent<eng::RigidBody>();
    m.addComponent<eng::BoxCollider>().size = {0.3f, 0.05f, 0.3f};
    return &m;
  };
  drop(3.f);
  s.ts.simulate(1.5);
  EXPECT_EQ(p.unit->moneyCollected(), 1);
  p.unit->forceRemove();
  drop(3.f);
  // One second is shorter than the leaving, which takes at least 1.25 s. The pedestrian is still
  // active when the note comes down, so it is the disabled collider that keeps the count at one.
  s.ts.simulate(1.0);
  EXPECT_EQ(p.unit->moneyCollected(), 1);
}

}  // namespace
