/*
 * Checks how the car manager moves slots between its ready, in-use and damaged lists, and how laps
 * and crashes shift the speed multiplier. A test builds a RunsWorld, sets the route, wakes the
 * level, then alternates ShootCar with simulated time. Results are read from the manager's public
 * lists and from the trace of events and sounds. Timing matters: a slot returns to the ready list
 * only when its lap is reported, so the simulated spans are chosen around that moment.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "tests/support/RunsWorld.h"

namespace {

using test::RunsWorld;

// Keeps the list's order, so comparing the result checks the rotation as well as the membership.
std::vector<std::string> names(const std::vector<game::CarUnit*>& v) {
  std::vector<std::string> out;
  for (auto* u : v) out.push_back(u->colorName);
  return out;
}

using Names = std::vector<std::string>;

TEST(CarManager, SendsReadySlotsInRotation) {
  RunsWorld w;                // Red, Blue, Green
  w.route({{10, 0, 0, 90}});  // a lap: 0.05 + 0.6 s of travel, then 1 s to the report
  w.awake();
  w.cars->ShootCar();
  EXPECT_TRUE(w.slots[0].obj().activeSelf());
  w.ts.simulate(1.0);
  w.cars->ShootCar();
  w.cars->ShootCar();
  EXPECT_EQ(names(w.cars->InUse), (Names{"Red", "Blue", "Green"}));
  EXPECT_TRUE(w.cars->InGameAvailable.empty());

  w.ts.simulate(1.0);  // Red reported its lap at 1.65 s
  EXPECT_EQ(names(w.cars->InGameAvailable), (Names{"Red"}));
  // Blue and Green left at 1.0 s, so their reports are due at 2.65 s, after this check at 2.0 s.
  EXPECT_EQ(names(w.cars->InUse), (Names{"Blue", "Green"}));
  EXPECT_FALSE(w.slots[0].obj().activeSelf());

  w.cars->ShootCar();
  // A slot that is sent joins the back of InUse, so Red now follows the two that left before it.
  EXPECT_EQ(names(w.cars->InUse), (Names{"Blue", "Green", "Red"}));
  EXPECT_TRUE(w.slots[0].obj().activeSelf());

  const auto sends = w.events("send");
  ASSERT_EQ(sends.size(), 4u);
  const char* expected[] = {"Red", "Blue", "Green", "Red"};
  for (int i = 0; i < 4; ++i)
    EXPECT_NE(sends[i].find(std::string("\"car\":\"") + expected[i] + "\""), std::string::npos)
        << sends[i];
  // The route has one point, and the send event carries that count.
  EXPECT_NE(sends[0].find("\"points\":1"), std::string::npos) << sends[0];
  EXPECT_EQ(w.countShots("CarKey"), 4);
  EXPECT_EQ(w.countShots("Push"), 0);
}

TEST(CarManager, PressWithNoReadySlotPlaysPushAndChangesNothing) {
  RunsWorld w({.slots = 1});
  w.route({{10, 0, 0, 90}});
  w.awake();
  w.cars->ShootCar();
  w.ts.step();
  // One frame into Red's lap the only slot is still out, so this press is turned down.
  w.cars->ShootCar();
  EXPECT_EQ(w.countShots("Push"), 1);
  EXPECT_EQ(w.countShots("CarKey"), 1);
  EXPECT_EQ(names(w.cars->InUse), (Names{"Red"}));
  EXPECT_TRUE(w.cars->InGameAvailable.empty());
  EXPECT_EQ(w.events("send").size(), 1u);
}

TEST(CarManager, PressWithoutARouteSendsNothing) {
  RunsWorld w({.slots = 1});
  w.awake();  // the level has no route points
  w.cars->ShootCar();
  EXPECT_EQ(names(w.cars->InGameAvailable), (Names{"Red"}));
  EXPECT_TRUE(w.cars->InUse.empty());
  EXPECT_FALSE(w.slots[0].obj().activeSelf());
}

// Laps lower the multiplier by 0.00025 while it is above 0.6; crashes raise it by 0.075 while
// it is below 1.
struct MultiplierCase {
  const char* name;
  float start;
  const char* events;  // 'L' lap, 'C' crash, each by the next slot
  // The bound is tested before the step, so a step may cross it: 0.98 + 0.075 gives 1.055, and
  // 0.6001 - 0.00025 gives 0.59985. A second crash at 1.055 adds nothing.
  float expected;
};
void PrintTo(const MultiplierCase& c, std::ostream* os) {
  *os << c.name;
}

class MultiplierTest : public ::testing::TestWithParam<MultiplierCase> {};

TEST_P(MultiplierTest, StepsStayWithinTheirBounds) {
  const MultiplierCase c = GetParam();
  RunsWorld w({.slots = 3});
  w.route({{10, 0, 0, 90}});
  w.awake();
  w.cars->speedMultiplayer = c.start;
  for (const char* e = c.events; *e; ++e) {
    w.cars->ShootCar();
    // Event i belongs to slot i because a returning slot queues behind the unsent ones. With three
    // slots, an events string can hold at most three letters.
    test::Slot& s = w.slots[static_cast<std::size_t>(e - c.events)];
    if (*e == 'L') {
      ASSERT_TRUE(w.ts.runUntil([&] { return !s.obj().activeSelf(); }, 5.0));
      EXPECT_TRUE(RunsWorld::has(w.cars->InGameAvailable, s));
    } else {
      // At 0.2 s the launch delay is over and the runner is still on its leg, even at the table's
      // lowest crash multiplier, 0.7.
      w.ts.simulate(0.2);
      s.unit->SelfHit(s.obj().transform().position());
      EXPECT_TRUE(RunsWorld::has(w.cars->Damaged, s));
    }
  }
  EXPECT_FLOAT_EQ(w.cars->speedMultiplayer, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MultiplierTest,
    ::testing::Values(MultiplierCase{"LapAtOne", 1.f, "L", 0.99975f},
                      MultiplierCase{"LapAtFloor", 0.6f, "L", 0.6f},
                      MultiplierCase{"LapJustAboveFloor", 0.6001f, "L", 0.59985f},
                      MultiplierCase{"TwoLaps", 1.f, "LL", 0.9995f},
                      MultiplierCase{"CrashAtOne", 1.f, "C", 1.f},
                      MultiplierCase{"CrashBelowOne", 0.98f, "C", 1.055f},
                      MultiplierCase{"CrashAboveOneStays", 0.98f, "CC", 1.055f},
                      MultiplierCase{"CrashThenLap", 0.7f, "CL", 0.77475f}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(CarManager, LapReportRainsMoneyAndTracesTheMultiplier) {
  RunsWorld w({.slots = 1, .money = 20});
  w.route({{10, 0, 0, 90}});
  w.awake();
  w.cars->ShootCar();
  w.ts.step(164);  // the lap is reported 1.65 s after the launch
  EXPECT_TRUE(w.events("lap").empty());
  EXPECT_EQ(w.money->MoneyInUse.size(), 0u);
  // Frame 165 brings the report: 5 frames of launch delay, 60 of travel and 100 of pause.
  w.ts.step();
  const auto laps = w.events("lap");
  ASSERT_EQ(laps.size(), 1u);
  EXPECT_NE(laps[0].find("\"car\":\"Red\""), std::string::npos);
  // The event carries the multiplier after this lap's own step, 1 - 0.00025.
  EXPECT_NE(laps[0].find("\"multiplier\":0.99975"), std::string::npos) << laps[0];
  EXPECT_EQ(w.money->MoneyInUse.size(), 12u);
  EXPECT_EQ(w.countShots("Money"), 1);
}

TEST(CarManager, ReadyAllCarsWithNoCrashResetsOnlyTheMultiplier) {
  RunsWorld w;
  w.route({{10, 0, 0, 90}});
  w.awake();
  w.cars->ShootCar();
  w.cars->speedMultiplayer = 0.7f;
  // These are copies, so the later comparison is with the lists as they stood before the call.
  const auto ready = w.cars->InGameAvailable;
  const auto inUse = w.cars->InUse;
  w.cars->ReadyAllCars();
  EXPECT_EQ(w.cars->speedMultiplayer, 1.f);
  EXPECT_EQ(w.cars->InGameAvailable, ready);
  EXPECT_EQ(w.cars->InUse, inUse);
  EXPECT_TRUE(w.cars->Damaged.empty());
}

TEST(CarManager, CrashedSlotsStayOutUntilReadyAllCarsBringsThemBackInOrder) {
  RunsWorld w;
  w.route({{10, 0, 0, 90}});
  w.awake();
  w.cars->ShootCar();  // Red
  w.cars->ShootCar();  // Blue
  w.ts.simulate(0.2);
  w.slots[1].unit->SelfHit(eng::Vec3(0.f));
  w.slots[0].unit->SelfHit(eng::Vec3(0.f));
  // Damaged keeps the order of the crashes, not the order of sending.
  EXPECT_EQ(names(w.cars->Damaged), (Names{"Blue", "Red"}));

  // Laps of the remaining slot, level after level: the crashed ones are never sent.
  for (int lap = 0; lap < 3; ++lap) {
    w.cars->ShootCar();
    EXPECT_EQ(names(w.cars->InUse), (Names{"Green"}));
    // Two seconds cover the 1.65 s lap, so Green is ready again before the next press.
    w.ts.simulate(2.0);
    EXPECT_EQ(names(w.cars->InGameAvailable), (Names{"Green"}));
  }
  EXPECT_FALSE(w.slots[0].obj().activeSelf());  // wrecks over
  EXPECT_FALSE(w.slots[1].obj().activeSelf());

  w.cars->ReadyAllCars();
  // Green was already ready and keeps its place; the damaged slots are appended in crash order.
  EXPECT_EQ(names(w.cars->InGameAvailable), (Names{"Green", "Blue", "Red"}));
  EXPECT_TRUE(w.cars->Damaged.empty());
  EXPECT_FALSE(w.slots[0].unit->used);
  EXPECT_FALSE(w.slots[1].unit->used);
}

}  // namespace
