/*
 * Checks which touching pairs the physics world reports, to which objects, on which frame and how
 * often. Each test builds its own PhysicsRig, so no state passes between tests. Objects, bodies
 * and listening components are set up first, then ts.awake() starts the scene, and only then do
 * steps run and poses, switches or velocities change. Recorder components collect solid contacts
 * in hits and trigger overlaps in triggers, and the assertions read these lists afterwards. Three
 * parameterised tables vary the kind of body, the trigger flags and the way an object is switched
 * off.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsRig.h"

namespace {

using eng::GameObject;
using eng::Vec3;
using test::PhysicsRig;
using test::Recorder;

// One touch gives two mirrored reports: each side sees the other as gameObject and itself as
// thisCollider, and the normal and relative velocity change sign between them. A count of one
// after four seconds also shows that lying on the floor is not reported again.
TEST(Contact, BeginReachesBothSidesOnceWithPointOnTheTouchingFace) {
  PhysicsRig r;
  auto& floor = r.floor();
  auto& ball = r.sphere("ball", Vec3(1, 2, -1));
  auto& body = PhysicsRig::body(ball);
  auto& fr = PhysicsRig::rec(floor);
  auto& br = PhysicsRig::rec(ball);
  r.ts.awake();
  r.ts.simulate(4.0);  // falls, bounces a little, rests
  ASSERT_EQ(br.hits.size(), 1u);
  ASSERT_EQ(fr.hits.size(), 1u);
  EXPECT_EQ(br.hits[0].frame, fr.hits[0].frame);
  const eng::Collision& b = br.hits[0].c;
  EXPECT_EQ(b.gameObject, &floor);
  EXPECT_EQ(b.collider, &PhysicsRig::col(floor));
  EXPECT_EQ(b.thisCollider, &PhysicsRig::col(ball));
  // The floor has a collider but no RigidBody, so the ball's report carries null here, while the
  // floor's report below names the ball's body.
  EXPECT_EQ(b.rigidbody, nullptr);
  ASSERT_GE(b.contactCount, 1);
  EXPECT_NEAR(b.contact(0).point.x, 1.f, 0.02f);
  EXPECT_NEAR(b.contact(0).point.y, 0.f, 0.08f);  // mid-way through the first penetration
  EXPECT_NEAR(b.contact(0).point.z, -1.f, 0.02f);
  EXPECT_NEAR(b.contact(0).normal.y, 1.f, 1e-3f);  // from the floor towards the ball
  EXPECT_GT(b.relativeVelocity.y, 4.f);            // the floor rises towards the falling ball
  const eng::Collision& f = fr.hits[0].c;
  EXPECT_EQ(f.gameObject, &ball);
  EXPECT_EQ(f.rigidbody, &body);
  EXPECT_EQ(f.thisCollider, &PhysicsRig::col(floor));
  EXPECT_NEAR(f.contact(0).normal.y, -1.f, 1e-3f);
  EXPECT_LT(f.relativeVelocity.y, -4.f);
}

// A ball without gravity flies at 5 m/s into a wall, placed 5 cm clear of it after step 10
// and 5 cm into it after step 11. Contacts are found at the start of a step, from the poses the
// previous one left: step 12 finds this one, and its frame reports it, whatever the frame time.
TEST(Contact, BeginsOnTheFrameOfTheStepThatFindsTheTouch) {
  // Worked rows: at 0.1 s a frame runs five steps, so frame 3 runs steps 11 to 15 and the world
  // has done 15 when the test looks. At 1/60 s, twelve steps need 0.24 s, which is 14.4 frames, so
  // step 12 runs in frame 15.
  struct Case {
    float frameTime;
    std::uint64_t frame;  // the frame that runs step 12
    std::uint64_t steps;  // steps run by the end of that frame
  } cases[] = {{0.02f, 12, 12}, {0.04f, 6, 12}, {0.1f, 3, 15}, {1.f / 60.f, 15, 12}};
  // kStep has to equal the world's fixed step, because the start position is computed from it.
  // Here x0 is -2.05 and each step adds 0.1: the centre is at -1.05 after step 10 and at -0.95
  // after step 11, and it touches the wall at -1.
  constexpr float kSpeed = 5.f, kStep = 0.02f, kRadius = 0.5f;
  // The wall's face is at x = -0.5; after n steps the ball's centre is at x0 + v n h.
  const float x0 = -0.5f - kRadius + 0.05f - kSpeed * kStep * 11.f;
  for (const Case& c : cases) {
    PhysicsRig r(c.frameTime);
    auto& wall = r.box("wall", Vec3(0, 0, 0), Vec3(1, 4, 4));
    auto& ball = r.sphere("ball", Vec3(x0, 0, 0), kRadius);
    auto& rb = PhysicsRig::body(ball);
    rb.setUseGravity(false);
    rb.setVelocity(Vec3(kSpeed, 0, 0));
    auto& seen = PhysicsRig::rec(wall);
    r.ts.awake();
    // Stops at the end of the first frame with a hit, so the step count read below belongs to that
    // frame. The limit of one second ends the loop if no contact comes, and the size assertion
    // then fails.
    r.ts.runUntil([&] { return !seen.hits.empty(); }, 1.0);
    ASSERT_EQ(seen.hits.size(), 1u) << c.frameTime;
    EXPECT_EQ(seen.hits[0].frame, c.frame) << c.frameTime;
    EXPECT_EQ(r.world().steps(), c.steps) << c.frameTime;
    // Seen from the wall, the velocity is that of the other object relative to itself, hence plus
    // 5 for a ball flying towards +x.
    EXPECT_NEAR(seen.hits[0].c.relativeVelocity.x, kSpeed, 1e-3f) << c.frameTime;
  }
}

// Static means a collider with no RigidBody at all, even when code moves it. Frozen is a body that
// is not kinematic but has all its constraints set, which is what makes it report.
enum class Kind { Static, Kinematic, Frozen };

struct PairCase {
  // Becomes part of the test's name through the lambda at the end of the table, so it must be
  // unique there and use only letters, digits and underscores.
  const char* name;
  Kind mover;  // moved through the other by its Transform
  Kind stander;
  int reports;  // on each side
};

class ContactPairs : public ::testing::TestWithParam<PairCase> {};

// Call it once per object: PhysicsRig::body adds a RigidBody each time and does not look for an
// existing one.
void makeKind(GameObject& o, Kind k) {
  if (k == Kind::Static) return;
  auto& rb = PhysicsRig::body(o);
  if (k == Kind::Kinematic)
    rb.setKinematic(true);
  else
    rb.setConstraints(eng::kFreezeAll);
}

TEST_P(ContactPairs, OnlyPairsWithANonKinematicBodyReport) {
  const PairCase c = GetParam();
  PhysicsRig r;
  auto& mover = r.box("mover", Vec3(-3, 0, 0), Vec3(1));
  auto& stander = r.box("stander", Vec3(0, 0, 0), Vec3(1));
  makeKind(mover, c.mover);
  makeKind(stander, c.stander);
  auto& mr = PhysicsRig::rec(mover);
  auto& sr = PhysicsRig::rec(stander);
  r.ts.awake();
  // Moves from x = -3 to 3 in 61 positions 0.1 apart. Both boxes are 1 wide, so they overlap while
  // the mover is within 1 of the origin, for i from 21 to 39. One report for that whole passage
  // means that staying in touch adds none.
  for (int i = 0; i <= 60; ++i) {
    mover.transform().setPosition(Vec3(-3.f + 0.1f * static_cast<float>(i), 0, 0));
    r.ts.step();
  }
  EXPECT_EQ(static_cast<int>(mr.hits.size()), c.reports);
  EXPECT_EQ(static_cast<int>(sr.hits.size()), c.reports);
  EXPECT_TRUE(mr.triggers.empty());
  // Neither was pushed: both are moved by code.
  EXPECT_NEAR(stander.transform().position().x, 0.f, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ContactPairs,
    ::testing::Values(PairCase{"kinematic_kinematic", Kind::Kinematic, Kind::Kinematic, 0},
                      PairCase{"static_kinematic", Kind::Static, Kind::Kinematic, 0},
                      PairCase{"kinematic_static", Kind::Kinematic, Kind::Static, 0},
                      PairCase{"static_static", Kind::Static, Kind::Static, 0},
                      // An all-frozen dynamic body is carried by code yet reports like a
                      // dynamic one.
                      PairCase{"kinematic_frozen", Kind::Kinematic, Kind::Frozen, 1},
                      PairCase{"frozen_static", Kind::Frozen, Kind::Static, 1},
                      PairCase{"static_frozen", Kind::Static, Kind::Frozen, 1},
                      PairCase{"frozen_frozen", Kind::Frozen, Kind::Frozen, 1}),
    [](const auto& row) { return std::string(row.param.name); });

// Collider has no RigidBody. The first three kinds are carried by their Transform, while Dynamic
// flies on its own velocity.
enum class Mover { Collider, Kinematic, Frozen, Dynamic };

struct TriggerCase {
  const char* name;
  Mover mover;
  bool moverIsTrigger;
  bool zoneIsTrigger;
  int reports;
};

class TriggerOverlap : public ::testing::TestWithParam<TriggerCase> {};

// The zone reaches from -1 to 1 and the sphere's radius is 0.25, so they overlap while the centre
// is within 1.25 of the origin. A mover carried by code is first inside at i = 18 (x = -1.2) and
// out again at i = 43 (x = 1.3).
TEST_P(TriggerOverlap, EnteringIsReportedOnceToBothSides) {
  const TriggerCase c = GetParam();
  PhysicsRig r;
  auto& zone = r.box("zone", Vec3(0, 0, 0), Vec3(2));
  PhysicsRig::col(zone).isTrigger = c.zoneIsTrigger;
  auto& mover = r.sphere("mover", Vec3(-3, 0, 0), 0.25f);
  PhysicsRig::col(mover).isTrigger = c.moverIsTrigger;
  if (c.mover != Mover::Collider) {
    auto& rb = PhysicsRig::body(mover);
    // Without this the dynamic mover would drop below the zone instead of crossing it at y = 0.
    rb.setUseGravity(false);
    if (c.mover == Mover::Kinematic) rb.setKinematic(true);
    if (c.mover == Mover::Frozen) rb.setConstraints(eng::kFreezeAll);
  }
  auto& zr = PhysicsRig::rec(zone);
  auto& mr = PhysicsRig::rec(mover);
  r.ts.awake();
  // Fetches the body made above, since PhysicsRig::body would add a second one. At 5 m/s and 0.02
  // s a step it covers 0.1 a step, the same pace as the movers carried by code.
  if (c.mover == Mover::Dynamic) mover.getComponent<eng::RigidBody>()->setVelocity(Vec3(5, 0, 0));
  for (int i = 0; i < 60; ++i) {
    if (c.mover != Mover::Dynamic)
      mover.transform().setPosition(Vec3(-3.f + 0.1f * static_cast<float>(i), 0, 0));
    r.ts.step();
  }
  ASSERT_EQ(static_cast<int>(zr.triggers.size()), c.reports);
  ASSERT_EQ(static_cast<int>(mr.triggers.size()), c.reports);
  // Guards the indexing below, so that a row expecting no report could be added to the table.
  if (c.reports > 0) {
    EXPECT_EQ(zr.triggers[0].second, &PhysicsRig::col(mover));
    EXPECT_EQ(mr.triggers[0].second, &PhysicsRig::col(zone));
    // Both sides must hear of the overlap in the same frame.
    EXPECT_EQ(zr.triggers[0].first, mr.triggers[0].first);
  }
  // A pair with a trigger on either side is an overlap only and must not arrive as a solid contact
  // too.
  EXPECT_TRUE(zr.hits.empty());
  EXPECT_TRUE(mr.hits.empty());
}

// In each row at least one side is a trigger and the mover does move. The first row shows that no
// RigidBody is needed for a report, unlike solid contacts, where two bare colliders stay silent.
INSTANTIATE_TEST_SUITE_P(
    Table, TriggerOverlap,
    ::testing::Values(
        TriggerCase{"moved_collider", Mover::Collider, false, true, 1},
        TriggerCase{"kinematic_body", Mover::Kinematic, false, true, 1},
        TriggerCase{"frozen_body", Mover::Frozen, false, true, 1},
        TriggerCase{"dynamic_body", Mover::Dynamic, false, true, 1},
        TriggerCase{"moving_trigger_into_trigger", Mover::Collider, true, true, 1},
        TriggerCase{"trigger_body_through_static_solid", Mover::Kinematic, true, false, 1},
        TriggerCase{"moving_trigger_over_static_solid", Mover::Collider, true, false, 1}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(TriggerOverlap, TwoNeverMovedCollidersDoNotReport) {
  PhysicsRig r;
  auto& zone = r.box("zone", Vec3(0, 0, 0), Vec3(2));
  PhysicsRig::col(zone).isTrigger = true;
  // Spans x from 0 to 1, wholly inside the zone's -1 to 1, so the two overlap from the start.
  // Silence therefore comes from neither having moved, not from a gap between them.
  auto& other = r.box("other", Vec3(0.5f, 0, 0), Vec3(1));
  auto& zr = PhysicsRig::rec(zone);
  auto& orr = PhysicsRig::rec(other);
  r.ts.awake();
  r.ts.simulate(1.0);
  EXPECT_TRUE(zr.triggers.empty());
  EXPECT_TRUE(orr.triggers.empty());
}

TEST(TriggerOverlap, AnOverlapThatEndsAndBeginsAgainIsReportedAgain) {
  PhysicsRig r;
  auto& zone = r.box("zone", Vec3(0, 0, 0), Vec3(2));
  PhysicsRig::col(zone).isTrigger = true;
  auto& mover = r.sphere("mover", Vec3(-3, 0, 0), 0.25f);
  auto& zr = PhysicsRig::rec(zone);
  r.ts.awake();
  // Out, in, just out (1 cm clear of the face), in, far out, in.
  const float path[] = {-3.f, 0.f, 1.26f, 0.f, 5.f, 0.5f};
  std::vector<std::size_t> after;
  for (float x : path) {
    mover.transform().setPosition(Vec3(x, 0, 0));
    r.ts.step(3);
    after.push_back(zr.triggers.size());
  }
  // Running totals, one for each position. They rise on arriving at 0, at 0 again and at 0.5.
  // Leaving adds nothing, and neither do the further steps spent inside, as each position is held
  // for three.
  EXPECT_EQ(after, (std::vector<std::size_t>{0, 1, 1, 2, 2, 3}));
}

struct OffCase {
  const char* name;
  std::function<void(GameObject& floor)> off;
  std::function<void(GameObject& floor)> on;
};

class SwitchedOff : public ::testing::TestWithParam<OffCase> {};

// The switching happens after awake(), so it tests taking a live collider out of the world and
// putting it back, not setting one up disabled.
TEST_P(SwitchedOff, ReportsNothingAndIsNotHitThenComesBack) {
  const OffCase& c = GetParam();
  PhysicsRig r;
  auto& floor = r.floor();
  auto& ball = r.sphere("ball", Vec3(0, 1, 0));
  auto& body = PhysicsRig::body(ball);
  auto& fr = PhysicsRig::rec(floor);
  auto& br = PhysicsRig::rec(ball);
  r.ts.awake();
  c.off(floor);
  eng::RayHit hit;
  // Cast at x = 5, z = 5, over the floor but well away from the ball, so only the floor could be
  // hit.
  EXPECT_FALSE(r.world().raycast(Vec3(5, 5, 5), Vec3(0, -1, 0), 20.f, ~0u, hit));
  r.ts.simulate(1.0);
  EXPECT_TRUE(fr.hits.empty());
  EXPECT_TRUE(br.hits.empty());
  // The floor's underside is at y = -1 and a ball lying on it would stay near 0.5, so below -2 it
  // must have passed right through.
  EXPECT_LT(ball.transform().position().y, -2.f);  // fell through
  // Back in the world: hit by rays, and the ball (brought back up) lands on it.
  c.on(floor);
  ASSERT_TRUE(r.world().raycast(Vec3(5, 5, 5), Vec3(0, -1, 0), 20.f, ~0u, hit));
  EXPECT_EQ(hit.collider, &PhysicsRig::col(floor));
  // Clears the speed gathered while falling, so that the second drop starts from rest.
  body.setVelocity(Vec3(0.f));
  ball.transform().setPosition(Vec3(0, 1, 0));
  r.ts.simulate(2.0);
  // Counts the whole test: nothing while the floor was off, then one landing.
  EXPECT_EQ(br.hits.size(), 1u);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.03f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SwitchedOff,
    ::testing::Values(OffCase{"collider_disabled",
                              [](GameObject& f) { PhysicsRig::col(f).setEnabled(false); },
                              [](GameObject& f) { PhysicsRig::col(f).setEnabled(true); }},
                      OffCase{"object_inactive", [](GameObject& f) { f.setActive(false); },
                              [](GameObject& f) { f.setActive(true); }}),
    [](const auto& row) { return std::string(row.param.name); });

// A body switched off must neither go on falling nor keep its old contact, and must return at the
// pose it was given meanwhile. The two drops use different x values, so a return to the old place
// would show.
TEST(Contact, BodyOnInactiveObjectStopsAndReentersWithAFreshBeginning) {
  PhysicsRig r;
  r.floor();
  auto& ball = r.sphere("ball", Vec3(0, 3, 0));
  auto& rb = PhysicsRig::body(ball);
  auto& br = PhysicsRig::rec(ball);
  r.ts.awake();
  r.ts.simulate(3.0);
  ASSERT_EQ(br.hits.size(), 1u);
  // Put away like a pooled item, then dropped again from higher up.
  ball.setActive(false);
  r.ts.simulate(0.5);
  ball.transform().setPosition(Vec3(2, 4, 0));
  rb.setVelocity(Vec3(0.f));
  ball.setActive(true);
  r.ts.step();
  // After one step from y = 4 at zero speed the ball has barely dropped. A lower value would mean
  // it came back with old speed or at an old pose.
  EXPECT_GT(ball.transform().position().y, 3.9f);
  r.ts.simulate(3.0);
  EXPECT_EQ(br.hits.size(), 2u);
  EXPECT_NEAR(ball.transform().position().x, 2.f, 0.01f);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.03f);
}

TEST(Contact, TwoObjectsHittingOneBodyInTheSameStepBothDeliver) {
  PhysicsRig r;
  auto& target = r.sphere("target", Vec3(0, 0, 0));
  PhysicsRig::body(target).setUseGravity(false);
  // Made before the right box, which the order check at the end relies on.
  auto& left = r.box("left", Vec3(-5, 0, 0), Vec3(1));
  auto& right = r.box("right", Vec3(5, 0, 0), Vec3(1));
  PhysicsRig::body(left).setKinematic(true);
  PhysicsRig::body(right).setKinematic(true);
  auto& tr = PhysicsRig::rec(target);
  auto& lr = PhysicsRig::rec(left);
  auto& rr = PhysicsRig::rec(right);
  r.ts.awake();
  r.ts.step(2);
  // Both boxes jump in before the same step. Their inner faces land at -0.4 and 0.4, each 0.1 deep
  // in the sphere of radius 0.5, so both contacts begin together.
  left.transform().setPosition(Vec3(-0.9f, 0, 0));
  right.transform().setPosition(Vec3(0.9f, 0, 0));
  r.ts.step(2);
  ASSERT_EQ(tr.hits.size(), 2u);
  EXPECT_EQ(tr.hits[0].frame, tr.hits[1].frame);
  // In a fixed order: by the order the colliders came into the world.
  EXPECT_EQ(tr.hits[0].c.gameObject, &left);
  EXPECT_EQ(tr.hits[1].c.gameObject, &right);
  EXPECT_EQ(lr.hits.size(), 1u);
  EXPECT_EQ(rr.hits.size(), 1u);
}

// Deactivates another object when its own object's contact begins.
struct Deactivator : eng::Component {
  GameObject* victim = nullptr;
  int calls = 0;
  void onCollisionEnter(const eng::Collision&) override {
    ++calls;
    // The object is switched off while the step's contacts are still being delivered, so the world
    // has to check each receiver again just before calling it.
    if (victim) victim->setActive(false);
  }
};

TEST(Contact, DeactivatingAnotherObjectDuringDeliveryDropsItsDeliveries) {
  PhysicsRig r;
  auto& floor = r.floor();
  // Made before b, so its contact with the floor is delivered first. In the other order b would
  // have its report before it could be switched off.
  auto& a = r.sphere("a", Vec3(-2, 1, 0));
  auto& b = r.sphere("b", Vec3(2, 1, 0));  // lands in the same step as a
  PhysicsRig::body(a);
  PhysicsRig::body(b);
  auto& d = a.addComponent<Deactivator>();
  d.victim = &b;
  auto& fr = PhysicsRig::rec(floor);
  auto& br = PhysicsRig::rec(b);
  r.ts.awake();
  r.ts.simulate(2.0);
  EXPECT_EQ(d.calls, 1);
  EXPECT_TRUE(br.hits.empty());
  EXPECT_EQ(fr.hits.size(), 2u);  // the floor itself is still active
  eng::RayHit hit;
  ASSERT_TRUE(r.world().raycast(Vec3(2, 5, 0), Vec3(0, -1, 0), 20.f, ~0u, hit));
  EXPECT_EQ(hit.collider, &PhysicsRig::col(floor));  // b has left the world
}

// Deactivates its own object: later components of the object get nothing.
struct SelfDeactivator : eng::Component {
  int calls = 0;
  void onCollisionEnter(const eng::Collision&) override {
    ++calls;
    gameObject().setActive(false);
  }
};

TEST(Contact, ObjectDeactivatedByItsOwnComponentGetsNothingFurther) {
  PhysicsRig r;
  r.floor();
  auto& ball = r.sphere("ball", Vec3(0, 1, 0));
  PhysicsRig::body(ball);
  // Added before the Recorder on purpose: components are called in the order they were added, and
  // the recorder must come after the one that switches the object off.
  auto& s = ball.addComponent<SelfDeactivator>();
  auto& br = PhysicsRig::rec(ball);
  r.ts.awake();
  r.ts.simulate(2.0);
  EXPECT_EQ(s.calls, 1);
  EXPECT_TRUE(br.hits.empty());
}

// The cart holds the body and its two child spheres hold the colliders. A touch by one child goes
// to that child's object and to the cart, each getting it once, and thisCollider names the child
// in the cart's report.
TEST(Contact, CompoundBodyReportsTheChildColliderThatTouchedToBothObjects) {
  PhysicsRig r;
  auto& step = r.box("step", Vec3(-1, -0.5f, 0), Vec3(1, 1, 1));  // only under the left part
  auto& cart = r.ts.make("cart");
  cart.transform().setPosition(Vec3(0, 1, 0));
  auto& leftPart = r.sphere("left", Vec3(-1, 1, 0), 0.5f, &cart);
  r.sphere("right", Vec3(1, 1, 0), 0.5f, &cart);
  auto& body = PhysicsRig::body(cart);
  // Only the left sphere has ground beneath it, so a cart free to turn would tip over to the right
  // and never rest level.
  body.setConstraints(eng::kFreezeRotation);
  auto& cr = PhysicsRig::rec(cart);
  auto& lr = PhysicsRig::rec(leftPart);
  r.ts.awake();
  r.ts.simulate(1.0);
  ASSERT_EQ(cr.hits.size(), 1u);
  ASSERT_EQ(lr.hits.size(), 1u);
  EXPECT_EQ(cr.hits[0].c.thisCollider, &PhysicsRig::col(leftPart));
  EXPECT_EQ(cr.hits[0].c.gameObject, &step);
  EXPECT_NEAR(cr.hits[0].c.contact(0).point.x, -1.f, 0.05f);
  EXPECT_NEAR(cart.transform().position().y, 0.5f, 0.03f);  // rests on the left sphere
  EXPECT_EQ(PhysicsRig::col(leftPart).attachedRigidbody(), &body);
}

// A collider has to find its body whichever of the two is added first. No radius is set here, so
// the rest height of 0.5 depends on the collider's default radius.
TEST(Contact, ColliderAddedBeforeOrAfterItsBodyJoinsIt) {
  for (bool colliderFirst : {true, false}) {
    PhysicsRig r;
    r.floor();
    auto& o = r.ts.make("o");
    o.transform().setPosition(Vec3(0, 2, 0));
    if (colliderFirst) o.addComponent<eng::SphereCollider>();
    auto& rb = o.addComponent<eng::RigidBody>();
    if (!colliderFirst) o.addComponent<eng::SphereCollider>();
    r.ts.awake();
    r.ts.simulate(3.0);
    EXPECT_NEAR(o.transform().position().y, 0.5f, 0.03f) << colliderFirst;
    EXPECT_EQ(PhysicsRig::col(o).attachedRigidbody(), &rb);
  }
}

}  // namespace

namespace {

// The ball starts inside the zone, which spans y from 0 to 2, and stays there. Falling asleep must
// not end the overlap and waking must not begin a new one, so the count stays at one throughout.
TEST(TriggerOverlap, BodyAsleepInsideAStaticTriggerStaysOneOverlap) {
  PhysicsRig r;
  r.floor();
  auto& zone = r.box("zone", Vec3(0, 1, 0), Vec3(3, 2, 3));
  PhysicsRig::col(zone).isTrigger = true;
  auto& ball = r.sphere("ball", Vec3(0, 1.5f, 0));
  auto& body = PhysicsRig::body(ball);
  auto& zr = PhysicsRig::rec(zone);
  r.ts.awake();
  r.ts.simulate(8.0);  // lands inside the zone and falls asleep there
  EXPECT_EQ(zr.triggers.size(), 1u);
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.03f);
  // Woken up by a push that keeps it inside: still the same overlap.
  body.addForce(Vec3(0.5f, 0, 0), eng::ForceMode::VelocityChange);
  // At 0.5 m/s the ball rolls at most 1 m in this time, so its centre stays within the zone's half
  // width of 1.5.
  r.ts.simulate(2.0);
  EXPECT_EQ(zr.triggers.size(), 1u);
}

}  // namespace

namespace {

TEST(Contact, DestroyedObjectsLeaveTheWorld) {
  PhysicsRig r;
  auto& floor = r.floor();
  auto& cart = r.ts.make("cart");
  cart.transform().setPosition(Vec3(0, 0.5f, 0));
  PhysicsRig::body(cart);
  // The collider sits on a child while the body sits on the cart, so destroying the cart must take
  // the child's collider out of the world as well.
  r.sphere("wheel", Vec3(0, 0.5f, 0), 0.5f, &cart);
  auto& ball = r.sphere("ball", Vec3(3, 0.5f, 0));
  PhysicsRig::body(ball);
  auto& fr = PhysicsRig::rec(floor);
  r.ts.awake();
  r.ts.simulate(1.0);
  EXPECT_EQ(fr.hits.size(), 2u);
  r.ts.scene.destroy(cart);
  r.ts.scene.destroy(ball);
  r.ts.simulate(1.0);
  eng::RayHit hit;
  // The rays go down where the wheel and the ball stood. Had either collider stayed behind, it
  // would be hit before the floor.
  ASSERT_TRUE(r.world().raycast(Vec3(0, 5, 0), Vec3(0, -1, 0), 20.f, ~0u, hit));
  EXPECT_EQ(hit.collider, &PhysicsRig::col(floor));
  ASSERT_TRUE(r.world().raycast(Vec3(3, 5, 0), Vec3(0, -1, 0), 20.f, ~0u, hit));
  EXPECT_EQ(hit.collider, &PhysicsRig::col(floor));
  // Only the count is read, because the recorded contacts still point at the destroyed objects.
  EXPECT_EQ(fr.hits.size(), 2u);
}

}  // namespace
