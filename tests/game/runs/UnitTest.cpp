/*
 * Checks what a runner's body does as its slot moves through launch, pick-up, lap end and crash:
 * mesh, shadow, stash, effects, sounds, colliders, rigid body and animation triggers. Contacts and
 * overlaps are passed to the handlers by hand, so a test picks the exact moment and contact point
 * of a hit. A body's crash reaches its slot, which sets used and enters the damaged list once. The
 * blast tests script the scene's random source just before the hit, because the push takes its
 * values from there in a fixed order.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Describe.h"
#include "tests/support/RunsWorld.h"

namespace {

using test::RunsWorld;

// The result points at other and its collider, so other must outlive it. It carries a single
// contact, whose point later decides the center of the push.
eng::Collision contactWith(eng::GameObject& other, eng::Vec3 point) {
  eng::Collision c;
  c.gameObject = &other;
  c.collider = other.getComponent<eng::Collider>();
  c.contactCount = 1;
  c.contacts[0].point = point;
  return c;
}

bool contains(const std::string& line, const std::string& part) {
  return line.find(part) != std::string::npos;
}

TEST(Unit, LaunchGrowsTheMeshFadesInTheShadowAndRunsTheEngine) {
  RunsWorld w({.slots = 1});
  w.route({{10, 0, 0, 90}});
  w.awake();
  test::Body& b = w.slots[0].car;
  // The mesh scale and the body's position are put off first, so the checks prove that the launch
  // resets the position and grows the mesh.
  b.mesh->setLocalScale(eng::Vec3(0.f));
  b.unit->transform().setLocalPosition(eng::Vec3(3.f, 1.f, 2.f));
  w.cars->ShootCar();
  EXPECT_EQ(b.unit->transform().localPosition(), eng::Vec3(0.f));
  EXPECT_TRUE(b.extra->enabled());
  EXPECT_FALSE(b.stash->activeSelf());
  ASSERT_NE(b.engine->clip(), nullptr);
  EXPECT_EQ(b.engine->clip()->assetName(), "CarEngineLoop");
  EXPECT_TRUE(b.engine->isPlaying());
  EXPECT_TRUE(b.engine->loop());
  EXPECT_FLOAT_EQ(b.engine->volume(), 0.75f);
  // Leaves time for the grow and the fade to finish; both are then compared with their exact end
  // values.
  w.ts.simulate(0.4);
  EXPECT_EQ(b.mesh->localScale(), eng::Vec3(1.f));
  EXPECT_EQ(b.shadow->color, eng::Color(0.1f, 0.2f, 0.3f, 0.4f));
}

TEST(Unit, PickUpShowsTheStashAtItsAuthoredScale) {
  RunsWorld w({.slots = 1});
  // The 30-unit second leg takes 1.8 s, so the run is still under way when the stash is checked.
  w.route({{5, 0, 0, 90, "Bank"}, {5, 0, 30, 0}});
  w.awake();
  test::Body& b = w.slots[0].car;
  w.cars->ShootCar();
  ASSERT_TRUE(w.ts.runUntil([&] { return w.slots[0].unit->MoneyCollected; }, 2.0));
  EXPECT_TRUE(b.stash->activeSelf());
  EXPECT_TRUE(b.flush->isPlaying());
  EXPECT_EQ(w.countShots("ItemCollect"), 1);
  w.ts.simulate(0.2);
  // The three axes differ, so growing the stash to a uniform scale would fail here.
  EXPECT_EQ(b.stash->transform().localScale(), eng::Vec3(0.5f, 0.25f, 0.75f));
}

TEST(Unit, LapEndStopsTheEngineAndShrinksTheMesh) {
  RunsWorld w({.slots = 1});
  // Bank is also the last point, so the wait for the pick-up stops on the very frame the lap ends.
  w.route({{5, 0, 0, 90, "Bank"}});
  w.awake();
  test::Body& b = w.slots[0].car;
  w.cars->ShootCar();
  ASSERT_TRUE(w.ts.runUntil([&] { return w.slots[0].unit->MoneyCollected; }, 2.0));
  EXPECT_FALSE(b.engine->isPlaying());
  // The pick-up started this effect in the same frame, and the lap's end must still stop it.
  EXPECT_FALSE(b.flush->isPlaying());
  EXPECT_FALSE(b.self->enabled());
  // Only the body's own collider goes off at the end of the lap; the extra one stays on.
  EXPECT_TRUE(b.extra->enabled());
  w.ts.simulate(0.5);
  EXPECT_EQ(b.mesh->localScale(), eng::Vec3(0.f));
  EXPECT_EQ(b.shadow->color.a, 0.f);
}

// A crash with the cash on board spills it; one before the pick-up does not.
struct SpillCase {
  const char* name;
  bool afterBank;
};
void PrintTo(const SpillCase& c, std::ostream* os) {
  *os << c.name;
}

class CrashSpillTest : public ::testing::TestWithParam<SpillCase> {};

TEST_P(CrashSpillTest, MoneySpillsOnlyWhenTheCashIsOnBoard) {
  const bool after = GetParam().afterBank;
  RunsWorld w({.slots = 1});
  w.route({{5, 0, 0, 90, "Bank"}, {5, 0, 5, 0}, {0, 0, 0, 270}});
  w.awake();
  test::Slot& s = w.slots[0];
  test::Body& b = s.car;
  w.cars->ShootCar();
  // The car reaches Bank at 0.05 + 5 x 0.06 = 0.35 s, so 0.5 s is after the pick-up, on the second
  // leg, and 0.15 s is before it.
  w.ts.simulate(after ? 0.5 : 0.15);
  ASSERT_EQ(s.unit->MoneyCollected, after);
  auto& taxi = w.vehicle("Taxi", eng::Vec3(0.f, 0.f, -10.f));
  // The point is taken from the runner, not the taxi, which stands elsewhere: the contact is made
  // up, so the taxi's position doesn't matter.
  const eng::Vec3 p = s.obj().transform().position() + eng::Vec3(0.f, 0.3f, 0.f);
  b.unit->onCollisionEnter(contactWith(taxi, p));

  EXPECT_TRUE(s.unit->used);
  EXPECT_TRUE(b.flash->isPlaying());
  EXPECT_TRUE(b.smoke->isPlaying());
  EXPECT_FALSE(b.flush->isPlaying());
  EXPECT_FALSE(b.self->enabled());
  EXPECT_EQ(b.spread->plays(), after ? 1 : 0);
  EXPECT_EQ(b.spill->isPlaying(), after);
  EXPECT_EQ(w.countShots("MoneyRain"), after ? 1 : 0);
  if (after) {
    ASSERT_NE(b.spill->clip(), nullptr);
    EXPECT_EQ(b.spill->clip()->assetName(), "MoneyRain");
  }
  EXPECT_EQ(w.countShots("MetalHit"), 1);
  EXPECT_FALSE(b.engine->isPlaying());
  EXPECT_EQ(b.rb->constraints(), eng::kFreezeNone);
  EXPECT_TRUE(b.rb->useGravity());
  const auto crashes = w.events("crash");
  ASSERT_EQ(crashes.size(), 1u);
  EXPECT_TRUE(contains(crashes[0], after ? "\"cash\":true" : "\"cash\":false")) << crashes[0];
  EXPECT_TRUE(contains(crashes[0], "\"car\":\"Red\""));
  w.ts.simulate(0.5);
  // A stash that was shown is shrunk to nothing, while one that was never shown simply stays
  // inactive.
  if (after)
    EXPECT_EQ(b.stash->transform().localScale(), eng::Vec3(0.f));
  else
    EXPECT_FALSE(b.stash->activeSelf());
  EXPECT_EQ(b.shadow->color.a, 0.f);
}

INSTANTIATE_TEST_SUITE_P(Table, CrashSpillTest,
                         ::testing::Values(SpillCase{"BeforeBank", false},
                                           SpillCase{"AfterBank", true}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(Unit, CrashedRunnerIgnoresFurtherTrafficAndOtherTagsNeverCrashIt) {
  RunsWorld w({.slots = 1});
  w.route({{10, 0, 0, 90}});
  w.awake();
  test::Slot& s = w.slots[0];
  w.cars->ShootCar();
  w.ts.simulate(0.2);
  auto& wall = w.ts.make("Wall");
  wall.addComponent<eng::BoxCollider>();
  wall.setTag("Human");
  // A solid contact under another tag is ignored: the run goes on and nothing is reported.
  s.car.unit->onCollisionEnter(contactWith(wall, eng::Vec3(0.f)));
  EXPECT_FALSE(s.unit->used);
  EXPECT_TRUE(w.events("crash").empty());

  auto& a = w.vehicle("Cop", eng::Vec3(0.f));
  auto& b = w.vehicle("Taxi", eng::Vec3(0.f));
  s.car.unit->onCollisionEnter(contactWith(a, eng::Vec3(0.f)));
  // The slot is already used by now, so the second vehicle must add no event, list entry, flash or
  // sound.
  s.car.unit->onCollisionEnter(contactWith(b, eng::Vec3(0.f)));
  EXPECT_EQ(w.events("crash").size(), 1u);
  EXPECT_EQ(RunsWorld::count(w.cars->Damaged, s), 1);
  EXPECT_EQ(s.car.flash->plays(), 1);
  EXPECT_EQ(w.countShots("MetalHit"), 1);
}

TEST(Unit, TrafficCloseByHonksAtAFifthOfFullVolume) {
  RunsWorld w({.slots = 1});
  w.route({{10, 0, 0, 90}});
  w.awake();
  test::Slot& s = w.slots[0];
  w.cars->ShootCar();
  auto& taxi = w.vehicle("Taxi", eng::Vec3(0.f));
  auto& walker = w.ts.make("Walker");
  walker.setTag("Human");
  auto& walkerBox = walker.addComponent<eng::BoxCollider>();
  // A walker's overlap comes first and must stay silent; only the taxi's overlap sounds the horn.
  s.car.unit->onTriggerEnter(walkerBox);
  EXPECT_EQ(w.countShots("Horn"), 0);
  s.car.unit->onTriggerEnter(*taxi.getComponent<eng::Collider>());
  const auto shots = w.sounds();
  ASSERT_EQ(w.countShots("Horn"), 1);
  for (auto& [name, volume] : shots) {
    if (name == "Horn") {
      EXPECT_FLOAT_EQ(volume, 0.2f);
    }
  }
  EXPECT_FALSE(s.unit->used);
}

// The running human plays animation triggers and is never pushed.
TEST(Unit, RunningHumanFiresItsTriggersAndIsNotPushed) {
  RunsWorld w({.slots = 1});
  w.level->typeRaid = game::RaiderType::Humnoid;
  w.route({{2, 0, 0, 90, "Bank"}, {2, 0, 30, 0}});
  w.awake();
  test::Slot& s = w.slots[0];
  test::Body& h = s.human;
  w.cars->ShootCar();
  ASSERT_TRUE(w.ts.runUntil([&] { return s.unit->MoneyCollected; }, 2.0));
  w.ts.simulate(0.1);
  // A push draws from the scene's random source, so an unchanged draw count shows that none was
  // even prepared for the human.
  const auto drawsBefore = w.ts.scene.random().draws();
  auto& taxi = w.vehicle("Taxi", eng::Vec3(0.f));
  h.unit->onCollisionEnter(contactWith(taxi, s.obj().transform().position()));
  EXPECT_EQ(w.ts.scene.random().draws(), drawsBefore);
  EXPECT_EQ(h.unit->lastBlast().count, 0);
  EXPECT_TRUE(h.flash->isPlaying());
  // Long enough for the wreck to end, by which time Exit has fired as well.
  w.ts.simulate(3.5);
  EXPECT_EQ(h.anim->firedTriggers(),
            (std::vector<std::string>{"StartRun", "CashCarry", "HitHuman", "Exit"}));
  // The car body has no animator: nothing is fired, and its crash pushes it.
  EXPECT_EQ(s.car.anim, nullptr);
}

TEST(Unit, PlayerHitSelfIsBindableAndFiresOnlyWithAnAnimator) {
  RunsWorld w({.slots = 1});
  // No route is set and nothing is launched: the method works on a body that isn't running.
  w.awake();
  auto call = eng::findMethod(*w.slots[0].human.unit, "PlayerHitSelf");
  ASSERT_TRUE(call);
  call();
  EXPECT_EQ(w.slots[0].human.anim->firedTriggers(), (std::vector<std::string>{"HitHuman"}));
  w.slots[0].human.unit->haveAnimator = false;
  // The same bound call is used again, so it reads haveAnimator when called, not when bound.
  call();
  EXPECT_EQ(w.slots[0].human.anim->firedTriggers().size(), 1u);
}

// The push: strength from [275, 325), torque components from [-350, 350), drawn strength
// first, then a, b, c. The scripted values ask for the ends of each range.
struct BlastCase {
  const char* name;
  double strength, a, b, c;
  float expectStrength;
  eng::Vec3 expectTorque;
};
void PrintTo(const BlastCase& c, std::ostream* os) {
  *os << c.name;
}

class BlastRangeTest : public ::testing::TestWithParam<BlastCase> {};

TEST_P(BlastRangeTest, DrawsStayInsideTheirRanges) {
  const BlastCase c = GetParam();
  RunsWorld w({.slots = 1});
  w.route({{10, 0, 0, 90}});
  w.awake();
  test::Slot& s = w.slots[0];
  w.cars->ShootCar();
  w.ts.simulate(0.2);
  auto& taxi = w.vehicle("Taxi", eng::Vec3(0.f));
  const eng::Vec3 p(1.f, 0.5f, 2.f);
  // Scripted right before the hit, so the first value goes to the strength and not to some earlier
  // draw.
  w.ts.scene.random().script({c.strength, c.a, c.b, c.c});
  s.car.unit->onCollisionEnter(contactWith(taxi, p));
  // Nothing may be left over: the push takes exactly these four draws.
  EXPECT_EQ(w.ts.scene.random().scriptedLeft(), 0u);
  const game::Unit::Blast& blast = s.car.unit->lastBlast();
  EXPECT_EQ(blast.count, 1);
  EXPECT_EQ(blast.strength, c.expectStrength);
  EXPECT_EQ(blast.torque, c.expectTorque);
  // The center lies 0.2 below the contact point: 0.5 becomes 0.3, while x and z are kept.
  EXPECT_EQ(blast.center, eng::Vec3(1.f, 0.3f, 2.f));
}

// Asking for the excluded top gives the last whole number below it, 325 to 324 and 350 to 349.
// Asking below the bottom gives the bottom, 274 to 275. DrawOrder uses four different values, so
// swapped draws would show.
INSTANTIATE_TEST_SUITE_P(
    Table, BlastRangeTest,
    ::testing::Values(BlastCase{"Top", 325, 350, 350, 350, 324.f, eng::Vec3(349.f)},
                      BlastCase{"Bottom", 274, -351, -351, -351, 275.f, eng::Vec3(-350.f)},
                      BlastCase{"DrawOrder", 300, 1, -2, 3, 300.f, eng::Vec3(1.f, -2.f, 3.f)}),
    [](const auto& row) { return std::string(row.param.name); });

// The self-destruct trigger crashes its slot on a "Player" overlap, once.
struct TrapCase {
  const char* name;
  const char* tag;
  bool crashedBefore;
  bool expectCrash;
};
void PrintTo(const TrapCase& c, std::ostream* os) {
  *os << c.name;
}

class SelfDestructTest : public ::testing::TestWithParam<TrapCase> {};

TEST_P(SelfDestructTest, CrashesOnPlayerOverlapOnce) {
  const TrapCase c = GetParam();
  RunsWorld w({.slots = 1});
  w.level->typeRaid = game::RaiderType::Humnoid;
  w.route({{10, 0, 0, 90}});
  test::Slot& s = w.slots[0];
  // The trap is a child of the slot's object, but it finds the slot to crash through its parent
  // field.
  auto& trapObj = w.ts.make("Trap", &s.obj());
  auto& trap = trapObj.addComponent<game::SelfDestructor>();
  trap.parent = s.unit;
  int hooks = 0;
  trap.afterHit.add([&] { ++hooks; });
  // The second hook is bound by name and fires HitHuman on the body, which is checked as the last
  // trigger below.
  trap.afterHit.add(eng::findMethod(*s.human.unit, "PlayerHitSelf"));
  w.awake();
  w.cars->ShootCar();
  w.ts.simulate(0.2);
  if (c.crashedBefore) s.unit->SelfHit(eng::Vec3(0.f));
  // Counted after the optional earlier crash, so the difference is what the trap itself adds.
  const auto crashesBefore = w.events("crash").size();

  auto& other = w.ts.make("Other");
  other.setTag(c.tag);
  other.transform().setPosition(eng::Vec3(3.f, 0.5f, -1.f));
  auto& box = other.addComponent<eng::SphereCollider>();
  trap.onTriggerEnter(box);

  const auto crashes = w.events("crash");
  EXPECT_EQ(crashes.size() - crashesBefore, c.expectCrash ? 1u : 0u);
  EXPECT_EQ(hooks, c.expectCrash ? 1 : 0);
  if (c.expectCrash) {
    // The crash is reported at the position of the object that entered, not at the trap or the
    // runner.
    EXPECT_TRUE(contains(crashes.back(), "\"x\":3,\"y\":0.5,\"z\":-1")) << crashes.back();
    EXPECT_TRUE(s.unit->used);
    EXPECT_TRUE(s.human.flash->isPlaying());  // the body's crash reaction ran too
    EXPECT_EQ(s.human.anim->firedTriggers().back(), "HitHuman");
  }
  // A slot crashed beforehand is listed once as well, so the trap must not add it again.
  EXPECT_EQ(RunsWorld::count(w.cars->Damaged, s), (c.expectCrash || c.crashedBefore) ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Table, SelfDestructTest,
                         ::testing::Values(TrapCase{"Player", "Player", false, true},
                                           TrapCase{"AlreadyCrashed", "Player", true, false},
                                           TrapCase{"Traffic", "Trafic", false, false},
                                           TrapCase{"Untagged", "Untagged", false, false}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
