/*
 * Follows one slot through a run: launch delay, legs between route points, cash pick-up, lap
 * report, crash, wreck and reset. Tests step the world frame by frame and read the slot's
 * transform, its lists in the manager and the traced events, because much of what they check is on
 * which frame a thing happens. A run ends either in a lap report, which readies the slot, or in a
 * crash, after which ReadyAllCars must bring it back. The last test fixes the order of events and
 * sounds over a whole lap and a whole crash.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/RunsWorld.h"

namespace {

using test::RunsWorld;

// Maps yaws just under a full turn to just below zero, for example 359.9995 to -0.0005, so a
// comparison near 0 doesn't fail on the wrap.
float yawOf(const eng::Transform& t) {
  float y = t.eulerAngles().y;
  return y >= 359.999f ? y - 360.f : y;
}

struct LegCase {
  const char* name;
  game::RaiderType kind;
  // Scales travel time, not speed: at 0.5 a leg takes half as many frames.
  float multiplier;
  float dt;
  int travelFrames;  // frames from the leg's start to the frame that puts the runner on the point
};
void PrintTo(const LegCase& c, std::ostream* os) {
  *os << c.name;
}

class LegTimingTest : public ::testing::TestWithParam<LegCase> {};

// A leg of 10 units: pace x multiplier x 10 seconds, after the 0.05 s launch delay.
TEST_P(LegTimingTest, LegOfTenUnitsTakesPaceTimesDistance) {
  const LegCase c = GetParam();
  RunsWorld w({.slots = 1});
  w.ts.dt = c.dt;
  w.level->typeRaid = c.kind;
  // The second leg turns off along z, so a runner that carried unused frame time past the first
  // point would show a z other than 0.
  w.route({{10, 0, 0, 90}, {10, 0, 30, 0}});
  w.awake();
  w.cars->speedMultiplayer = c.multiplier;
  // Rounding is needed because dt is a float: 0.05 / (1.f / 60) comes out just under 3, and a
  // plain cast would give 2.
  const int launchFrames = static_cast<int>(std::lround(0.05 / c.dt));
  w.cars->ShootCar();
  eng::Transform& slot = w.slots[0].obj().transform();
  int frames = 0;
  float before = 0.f;
  // The exact comparison works because the runner is placed on the point itself when the leg ends.
  // The limit of 1000 frames stops the loop if it never gets there.
  while (slot.position().x != 10.f && frames < 1000) {
    before = slot.position().x;
    w.ts.step();
    ++frames;
  }
  EXPECT_EQ(frames, launchFrames + c.travelFrames);
  EXPECT_LT(before, 10.f);
  EXPECT_EQ(slot.position().z, 0.f);  // exactly on the point, not past it
}

// Travel frames are pace x multiplier x 10 / dt. The bike takes 0.065 x 10 / 0.01 = 65 frames, and
// the car at 60 Hz takes 0.6 x 60 = 36.
INSTANTIATE_TEST_SUITE_P(
    Table, LegTimingTest,
    ::testing::Values(LegCase{"Car", game::RaiderType::Car, 1.f, 0.01f, 60},
                      LegCase{"Bike", game::RaiderType::Bike, 1.f, 0.01f, 65},
                      LegCase{"Human", game::RaiderType::Humnoid, 1.f, 0.01f, 100},
                      LegCase{"CarHalfMultiplier", game::RaiderType::Car, 0.5f, 0.01f, 30},
                      LegCase{"CarSixtyHz", game::RaiderType::Car, 1.f, 1.f / 60, 36},
                      LegCase{"CarHalfMultiplierSixtyHz", game::RaiderType::Car, 0.5f, 1.f / 60,
                              18}),
    [](const auto& row) { return std::string(row.param.name); });

// The slot travels the very list it is given, frame after frame: a route that is gone before
// the run ends (a temporary) is refused when the call is compiled.
template <class Route>
constexpr bool kLaunchable = requires(game::CarUnit& u, Route&& r) {
  // A requires-expression is checked but not run, so the null second argument is never used.
  // Forwarding keeps the difference between a named list and a temporary.
  u.ShootCar(std::forward<Route>(r), nullptr);
};

TEST(CarUnit, LaunchTakesOnlyARouteThatOutlivesTheRun) {
  using Route = std::vector<eng::Transform*>;
  EXPECT_TRUE(kLaunchable<Route&>);
  EXPECT_TRUE(kLaunchable<const Route&>);
  EXPECT_FALSE(kLaunchable<Route>);
  // A const temporary needs its own check, since it would not bind to an overload that takes a
  // plain rvalue reference.
  EXPECT_FALSE(kLaunchable<const Route>);
}

TEST(CarUnit, TakesTheLevelsBodyAndStartsFacingTheLastPointsHeading) {
  struct Case {
    game::RaiderType kind;
    int body;  // 0 car, 1 human, 2 bike
  };
  for (Case c : {Case{game::RaiderType::Car, 0}, Case{game::RaiderType::Humnoid, 1},
                 Case{game::RaiderType::Bike, 2}}) {
    RunsWorld w({.slots = 1});
    w.level->typeRaid = c.kind;
    // The last heading, 270, differs from the first point's 90, so the yaw check below tells which
    // of the two the launch uses.
    w.route({{10, 0, 0, 90}, {10, 0, 10, 0}, {0, 0, 0, 270}}, eng::Vec3(0.f, 0.f, 0.f));
    w.awake();
    w.cars->ShootCar();
    test::Slot& s = w.slots[0];
    // The order here must match the numbering of Case::body.
    test::Body* bodies[] = {&s.car, &s.human, &s.bike};
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(bodies[i]->unit->gameObject().activeSelf(), i == c.body) << i;
    EXPECT_EQ(s.unit->current, bodies[c.body]->unit);
    EXPECT_NEAR(yawOf(s.obj().transform()), 270.f, 1e-3f);
    // The collider comes on 0.05 s after launch.
    EXPECT_FALSE(bodies[c.body]->self->enabled());
    // Four frames leave the collider off; the fifth completes the 0.05 s.
    w.ts.simulate(0.04);
    EXPECT_FALSE(bodies[c.body]->self->enabled());
    w.ts.simulate(0.01);
    EXPECT_TRUE(bodies[c.body]->self->enabled());
  }
}

// A point at the same x and z as the one before costs no frame, yet turns the runner and picks
// up the cash.
TEST(CarUnit, ZeroLengthLegCostsNoFrameButTurnsAndPicksUpTheCash) {
  RunsWorld w({.slots = 1});
  // The second point differs from the first in height, heading and the Bank name. Height doesn't
  // count towards the leg's length, so that leg is zero units long.
  w.route({{10, 0, 0, 90}, {10, 4, 0, 180, "Bank"}, {10, 0, -10, 180}});
  w.awake();
  w.cars->ShootCar();
  test::Slot& s = w.slots[0];
  eng::Transform& slot = s.obj().transform();
  ASSERT_TRUE(w.ts.runUntil([&] { return slot.position().x == 10.f; }, 2.0));
  // The heading is already 180, not the first point's 90: both points were handled in the frame of
  // arrival.
  EXPECT_NEAR(yawOf(slot), 180.f, 1e-3f);
  EXPECT_TRUE(s.unit->MoneyCollected);
  EXPECT_EQ(slot.position().z, 0.f);  // the next leg starts from the point
  const auto banks = w.events("bank");
  ASSERT_EQ(banks.size(), 1u);
  EXPECT_NE(banks[0].find("\"car\":\"Red\""), std::string::npos);
  // The event's frame number is compared with the current one to prove that the pick-up didn't
  // wait for a later frame.
  const auto frame = w.ts.scene.clock().frameCount();
  EXPECT_NE(banks[0].find("\"f\":" + std::to_string(frame)), std::string::npos) << banks[0];
  w.ts.step();
  EXPECT_LT(slot.position().z, 0.f);
}

TEST(CarUnit, KeepsItsLaunchHeightWhateverTheRoutesHeights) {
  RunsWorld w({.slots = 1});
  // The heights 7, -3 and 12 all differ from the launch height of 2.5, so following any of them
  // would show.
  w.route({{5, 7, 0, 90}, {5, -3, 5, 0}, {0, 12, 0, 270}}, eng::Vec3(0.f, 2.5f, 0.f));
  w.awake();
  w.cars->ShootCar();
  eng::Transform& slot = w.slots[0].obj().transform();
  int frames = 0;
  bool sawMove = false;
  // The three legs are about 17.1 units, so the report comes after roughly 2.1 s, well inside the
  // 500 frames.
  while (w.events("lap").empty() && frames < 500) {
    EXPECT_EQ(slot.position().y, 2.5f) << "frame " << frames;
    if (slot.position().x > 1.f) sawMove = true;
    w.ts.step();
    ++frames;
  }
  // Guards against an empty pass: a slot that never moved would keep its height too.
  EXPECT_TRUE(sawMove);
  EXPECT_FALSE(w.events("lap").empty());
}

TEST(CarUnit, LapIsReportedOneSecondAfterTheLastPoint) {
  RunsWorld w({.slots = 1});
  w.route({{10, 0, 0, 90}});
  w.awake();
  w.cars->ShootCar();
  test::Slot& s = w.slots[0];
  ASSERT_TRUE(w.ts.runUntil([&] { return s.obj().transform().position().x == 10.f; }, 2.0));
  // Measuring from the arrival keeps the launch delay and leg time out of the one-second check.
  const double arrived = w.ts.now();
  EXPECT_FALSE(s.car.self->enabled());  // the body finished its lap
  EXPECT_EQ(w.countShots("SoftTing"), 1);
  ASSERT_TRUE(w.ts.runUntil([&] { return !w.events("lap").empty(); }, 2.0));
  EXPECT_NEAR(w.ts.now() - arrived, 1.0, 1e-6);
  EXPECT_FALSE(s.obj().activeSelf());
}

// Each run ends in exactly one report: a crash at any moment before the lap report, during the
// pause after the lap included, ends it as a crash.
struct CrashCase {
  const char* name;
  int frame;  // frames of 0.01 s after launch
};
void PrintTo(const CrashCase& c, std::ostream* os) {
  *os << c.name;
}

class CrashEndsTheRunTest : public ::testing::TestWithParam<CrashCase> {};

TEST_P(CrashEndsTheRunTest, NoLapIsReportedAfterACrash) {
  RunsWorld w({.slots = 1});
  w.route({{10, 0, 0, 90}});  // lap done at 0.65 s, reported at 1.65 s
  w.awake();
  w.cars->ShootCar();
  test::Slot& s = w.slots[0];
  w.ts.step(GetParam().frame);
  // The crash must come before the report for the case to mean anything. Frame 164 is the last
  // that qualifies, since the report falls on frame 165.
  ASSERT_TRUE(w.events("lap").empty());
  s.unit->SelfHit(s.obj().transform().position());
  EXPECT_TRUE(s.unit->used);
  // Six seconds outlast both the moment the lap would have been reported and the end of the wreck.
  w.ts.simulate(6.0);
  EXPECT_TRUE(w.events("lap").empty());
  EXPECT_EQ(w.events("crash").size(), 1u);
  // Together with the next two checks, this shows the slot sits in just one of the three lists,
  // and only once.
  EXPECT_EQ(RunsWorld::count(w.cars->Damaged, s), 1);
  EXPECT_TRUE(w.cars->InGameAvailable.empty());
  EXPECT_TRUE(w.cars->InUse.empty());
  EXPECT_FALSE(s.obj().activeSelf());
  // A crash at 1 adds nothing, while a lap counted by mistake would leave 0.99975.
  EXPECT_EQ(w.cars->speedMultiplayer, 1.f);
}

// The rows sit in different phases: 0.02 s is before the collider comes on at 0.05 s, 0.3 s is on
// the leg, and 1.2 s lies between the lap's end at 0.65 s and its report.
INSTANTIATE_TEST_SUITE_P(Table, CrashEndsTheRunTest,
                         ::testing::Values(CrashCase{"BeforeTheColliderIsOn", 2},
                                           CrashCase{"MidLeg", 30},
                                           CrashCase{"DuringThePauseAfterTheLap", 120},
                                           CrashCase{"JustBeforeTheReport", 164}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(CarUnit, WreckLiesThreeSecondsShrinksAndHidesTheSlot) {
  RunsWorld w({.slots = 1});
  w.route({{10, 0, 0, 90}});
  w.awake();
  w.cars->ShootCar();
  test::Slot& s = w.slots[0];
  w.ts.simulate(0.3);
  // The hit goes in through the body's collision handler, which also starts the effects that are
  // checked below. The lambda is called on the spot to build the contact.
  s.car.unit->onCollisionEnter([&] {
    eng::Collision c;
    c.gameObject = &w.vehicle("Taxi", eng::Vec3(0.f));
    c.collider = c.gameObject->getComponent<eng::Collider>();
    c.contactCount = 1;
    c.contacts[0].point = s.obj().transform().position();
    return c;
  }());
  const eng::Vec3 stopped = s.obj().transform().position();
  eng::Transform& body = s.car.unit->transform();
  w.ts.simulate(2.99);
  EXPECT_EQ(s.obj().transform().position(), stopped);  // travel stopped at the crash
  EXPECT_EQ(body.localScale(), eng::Vec3(1.f));
  EXPECT_TRUE(s.obj().activeSelf());
  EXPECT_TRUE(s.car.smoke->isPlaying());
  // At 3.19 s after the crash the shrink has begun but not finished, so the slot is still shown.
  w.ts.simulate(0.2);
  EXPECT_LT(body.localScale().x, 1.f);
  EXPECT_TRUE(s.obj().activeSelf());
  w.ts.simulate(0.2);  // past 3.35 s after the crash
  EXPECT_FALSE(s.obj().activeSelf());
  EXPECT_EQ(body.localScale(), eng::Vec3(0.f));
  for (eng::ParticleEffect* fx : {s.car.flash, s.car.smoke, s.car.flush, s.car.spread})
    EXPECT_FALSE(fx->gameObject().activeSelf());
}

// Readying a slot whose wreck is still under way ends the wreck: the slot is hidden now and is
// never hidden or shrunk later, when it runs again.
struct ResetCase {
  const char* name;
  // Seconds from the crash to ReadyAllCars. The wreck starts to shrink at about 3 s and is hidden
  // by about 3.35 s.
  double resetAfterCrash;
};
void PrintTo(const ResetCase& c, std::ostream* os) {
  *os << c.name;
}

class ResetDuringWreckTest : public ::testing::TestWithParam<ResetCase> {};

TEST_P(ResetDuringWreckTest, ReadiedSlotRunsItsNextLapUndisturbed) {
  RunsWorld w({.slots = 1});
  w.route({{20, 0, 0, 90}});  // a lap: 0.05 + 1.2 s, reported 1 s later
  w.awake();
  w.cars->ShootCar();
  test::Slot& s = w.slots[0];
  w.ts.simulate(0.3);
  // The hit is given to the slot and then to its body, yet the test ends with a single crash
  // event: the pair counts as one crash.
  s.unit->SelfHit(s.obj().transform().position());
  s.car.unit->SelfHit(s.obj().transform().position());
  w.ts.simulate(GetParam().resetAfterCrash);

  w.cars->ReadyAllCars();
  EXPECT_FALSE(s.obj().activeSelf());
  EXPECT_EQ(w.cars->InGameAvailable.size(), 1u);
  EXPECT_FALSE(s.unit->used);
  for (eng::ParticleEffect* fx : {s.car.flash, s.car.smoke})
    EXPECT_FALSE(fx->gameObject().activeSelf());

  // In the shrinking case this passes the time at which the old wreck would have finished, 3.1 +
  // 0.5 = 3.6 s after the crash, so a shrink left running would show in the scale.
  w.ts.simulate(0.5);
  eng::Transform& body = s.car.unit->transform();
  EXPECT_EQ(body.localScale(), eng::Vec3(1.f));

  w.cars->ShootCar();
  int frames = 0;
  // The lap takes 2.25 s. In the lying case it starts 1.5 s after the crash, so a leftover shrink
  // would fall about 1.5 s into it, where the checks made on each frame would catch it.
  while (w.events("lap").empty() && frames < 400) {
    ASSERT_TRUE(s.obj().activeSelf()) << "frame " << frames;
    ASSERT_EQ(body.localScale(), eng::Vec3(1.f)) << "frame " << frames;
    w.ts.step();
    ++frames;
  }
  EXPECT_EQ(w.events("lap").size(), 1u);
  EXPECT_EQ(w.events("crash").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, ResetDuringWreckTest,
                         ::testing::Values(ResetCase{"WhileLying", 1.0},
                                           ResetCase{"WhileShrinking", 3.1},
                                           ResetCase{"AfterTheWreck", 4.0}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(CarUnit, ResetAfterHitRestoresScalePoseAndFreezesTheBody) {
  RunsWorld w({.slots = 1});
  w.route({{10, 0, 0, 90}});
  w.awake();
  w.cars->ShootCar();
  test::Slot& s = w.slots[0];
  w.ts.simulate(0.3);
  s.unit->SelfHit(eng::Vec3(0.f));
  s.car.unit->SelfHit(eng::Vec3(0.f));
  EXPECT_EQ(s.car.rb->constraints(), eng::kFreezeNone);
  EXPECT_TRUE(s.car.rb->useGravity());
  // Waits until the wreck is over, so the body's scale has gone to zero and the reset has
  // something to restore.
  w.ts.simulate(4.0);
  // Puts the slot's own scale off as well, to show that the reset restores both the slot and the
  // body.
  s.obj().transform().setLocalScale(eng::Vec3(2.f));
  w.cars->ReadyAllCars();
  EXPECT_EQ(s.car.unit->transform().localScale(), eng::Vec3(1.f));
  EXPECT_EQ(s.obj().transform().localScale(), eng::Vec3(1.f));
  // The launch had turned the slot to 90, so the reset must clear the yaw too.
  EXPECT_NEAR(yawOf(s.obj().transform()), 0.f, 1e-4f);
  EXPECT_EQ(s.car.rb->constraints(), eng::kFreezeAll);
  EXPECT_FALSE(s.car.rb->useGravity());
  EXPECT_EQ(s.car.rb->velocity(), eng::Vec3(0.f));
  EXPECT_EQ(s.car.rb->angularVelocity(), eng::Vec3(0.f));
}

}  // namespace

namespace {

// The run's game events and sounds, in order, as "ev" or "sound:name".
std::vector<std::string> runEvents(const RunsWorld& w) {
  std::vector<std::string> out;
  // The cast is there to call trace() through a const world; the loop only reads the lines.
  for (const std::string& l : const_cast<eng::Scene&>(w.ts.scene).trace().lines()) {
    for (const char* ev : {"send", "bank", "lap", "crash"})
      if (l.find(std::string("\"ev\":\"") + ev + "\"") != std::string::npos) out.push_back(ev);
    if (l.find("\"ev\":\"sound\"") != std::string::npos) {
      // The 8 is the length of the searched text, so n points at the first letter of the name,
      // which runs up to the next quote.
      const auto n = l.find("\"name\":\"") + 8;
      out.push_back("sound:" + l.substr(n, l.find('"', n) - n));
    }
  }
  return out;
}

TEST(CarUnit, TraceOfALapAndOfACrashInOrder) {
  RunsWorld w({.slots = 1, .money = 12});
  w.route({{5, 0, 0, 90, "Bank"}, {5, 0, 5, 0}});
  w.awake();
  test::Slot& s = w.slots[0];
  w.cars->ShootCar();
  ASSERT_TRUE(w.ts.runUntil([&] { return !w.events("lap").empty(); }, 5.0));
  EXPECT_EQ(runEvents(w), (std::vector<std::string>{"sound:CarKey", "send", "sound:CarEngineLoop",
                                                    "bank", "sound:ItemCollect", "sound:SoftTing",
                                                    "sound:Money", "lap"}));
  // Drops the first run's lines, so the second list holds only what the crash run produces.
  w.ts.scene.trace().clearLines();
  w.cars->ShootCar();
  // Relies on the flag having been cleared since the first lap. If it were still set, the wait
  // would end at once and the bank entry would be missing below.
  ASSERT_TRUE(w.ts.runUntil([&] { return s.unit->MoneyCollected; }, 5.0));
  w.ts.step();
  auto& taxi = w.vehicle("Taxi", eng::Vec3(0.f, 0.f, -10.f));
  eng::Collision c;
  c.gameObject = &taxi;
  c.collider = taxi.getComponent<eng::Collider>();
  s.car.unit->onCollisionEnter(c);
  // The crash is traced before its sounds. MoneyRain is among them because the cash was already on
  // board.
  EXPECT_EQ(runEvents(w), (std::vector<std::string>{"sound:CarKey", "send", "sound:CarEngineLoop",
                                                    "bank", "sound:ItemCollect", "crash",
                                                    "sound:MoneyRain", "sound:MetalHit"}));
}

}  // namespace
