#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/game/traffic/TrafficScene.h"

namespace {

using game::TraficType;
using test::TrafficScene;

// ---- Which timetable a level type runs --------------------------------------------------------

struct TimetableCase {
  const char* name;
  TraficType type;
  bool train;
  bool heavy;
  bool lightShown;
  std::set<std::string> kinds;  // every kind that must appear, and nothing else
};

class TimetableTest : public ::testing::TestWithParam<TimetableCase> {};

TEST_P(TimetableTest, LevelTypeSelectsVehiclesAndLight) {
  const TimetableCase c = GetParam();
  TrafficScene s(3, 3, 3, 3);
  game::Level& l = s.level(c.type, {0, 0, 0}, {{2, 0, 0}});
  l.Train = c.train;
  l.HeavyTrafic = c.heavy;
  l.TraficGap = {1.f, 2.f};
  l.LightGap = {2.f, 4.f};
  l.TrafficSpeed = 0.1f;
  s.ts.dt = 0.05f;
  s.awake();
  s.trafic->StartTrafic(&l);
  s.ts.simulate(120);

  std::set<std::string> kinds;
  for (const char* k : {"cop", "taxi", "heavy", "train"})
    if (s.sent(k) > 0) kinds.insert(k);
  EXPECT_EQ(kinds, c.kinds);
  EXPECT_EQ(!s.lightPhases().empty(), c.lightShown);
  if (c.lightShown) {
    const auto ph = s.lightPhases();
    ASSERT_GE(ph.size(), 2u);
    EXPECT_EQ(ph[0], "setup");
    EXPECT_EQ(ph[1], "stop");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TimetableTest,
    ::testing::Values(
        TimetableCase{"LightRoad", TraficType::Light, false, false, true, {"cop", "taxi"}},
        TimetableCase{"LightHeavy", TraficType::Light, false, true, true, {"cop", "taxi", "heavy"}},
        TimetableCase{
            "LightNeverTrain", TraficType::Light, true, true, true, {"cop", "taxi", "heavy"}},
        TimetableCase{"BarNothing", TraficType::Bar, false, true, false, {}},
        TimetableCase{"BarWithTrainNothing", TraficType::Bar, true, true, false, {}},
        TimetableCase{"DirectRoad", TraficType::Direct, false, false, false, {"cop", "taxi"}},
        TimetableCase{
            "DirectHeavy", TraficType::Direct, false, true, false, {"cop", "taxi", "heavy"}},
        TimetableCase{"DirectTrainOnly", TraficType::Direct, true, true, false, {"train"}}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- The send step's draws ----------------------------------------------------------------

struct DrawCase {
  const char* name;
  bool heavyTrafic;
  int heavies, cops, taxis;   // free vehicles
  std::vector<double> draws;  // after the gap draw: coin [0,2), index, [0,4)
  const char* sentName;       // the vehicle sent, or "" for none
};

class SendDrawTest : public ::testing::TestWithParam<DrawCase> {};

TEST_P(SendDrawTest, DrawsPickTheVehicle) {
  const DrawCase c = GetParam();
  TrafficScene s(c.cops, c.taxis, c.heavies, 0);
  game::Level& l = s.level(TraficType::Direct);
  l.HeavyTrafic = c.heavyTrafic;
  l.TraficGap = {0.f, 0.f};
  s.silence();
  s.awake();
  eng::Random& rnd = s.ts.scene.random();
  rnd.script({0.0});  // the first gap, drawn when the timetable starts
  for (double d : c.draws) rnd.script({d});
  s.trafic->StartTrafic(&l);
  const std::uint64_t before = rnd.draws();
  s.ts.step(1);  // the gap of 0 s ends: one send step, then the next gap is drawn
  // Every scripted value was consumed by the send step (plus the next gap, unscripted).
  EXPECT_EQ(rnd.scriptedLeft(), 0u);
  EXPECT_EQ(rnd.draws() - before, c.draws.size() + 1);
  const auto ev = s.events("traffic");
  if (std::string(c.sentName).empty()) {
    EXPECT_TRUE(ev.empty()) << ev.front();
  } else {
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_NE(ev[0].find(std::string("\"name\":\"") + c.sentName + "\""), std::string::npos)
        << ev[0];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SendDrawTest,
    ::testing::Values(
        // With heavy traffic: coin 0 -> a heavy vehicle at the drawn index (1/2); otherwise the
        // four-way draw: 0 -> cop (1/2 * 1/4 = 1/8), 1..3 -> taxi (3/8).
        DrawCase{"HeavyCoin0Index0", true, 3, 2, 2, {0, 0}, "Heavy0"},
        DrawCase{"HeavyCoin0Index2", true, 3, 2, 2, {0, 2}, "Heavy2"},
        DrawCase{"HeavyCoin1Draw0Cop", true, 3, 2, 2, {1, 0}, "Cop0"},
        DrawCase{"HeavyCoin1Draw1Taxi", true, 3, 2, 2, {1, 1}, "Taxi0"},
        DrawCase{"HeavyCoin1Draw2Taxi", true, 3, 2, 2, {1, 2}, "Taxi0"},
        DrawCase{"HeavyCoin1Draw3Taxi", true, 3, 2, 2, {1, 3}, "Taxi0"},
        // No heavy vehicle free: the coin falls through to the four-way draw.
        DrawCase{"HeavyCoin0NoneFreeCop", true, 0, 2, 2, {0, 0}, "Cop0"},
        DrawCase{"HeavyCoin0NoneFreeTaxi", true, 0, 2, 2, {0, 3}, "Taxi0"},
        // Without heavy traffic: no coin; 0 -> cop (1/4), 1..3 -> taxi (3/4).
        DrawCase{"NoHeavyDraw0Cop", false, 3, 2, 2, {0}, "Cop0"},
        DrawCase{"NoHeavyDraw1Taxi", false, 3, 2, 2, {1}, "Taxi0"},
        DrawCase{"NoHeavyDraw2Taxi", false, 3, 2, 2, {2}, "Taxi0"},
        DrawCase{"NoHeavyDraw3Taxi", false, 3, 2, 2, {3}, "Taxi0"},
        // No cop free: a draw of 0 sends a taxi.
        DrawCase{"NoCopsDraw0Taxi", false, 0, 0, 2, {0}, "Taxi0"},
        // No taxi free: a non-zero draw sends nothing, even with cops free.
        DrawCase{"NoTaxisDraw1Nothing", false, 0, 2, 0, {1}, ""},
        DrawCase{"NoTaxisHeavyCoin1Draw2Nothing", true, 2, 2, 0, {1, 2}, ""},
        DrawCase{"AllEmptyNothing", true, 0, 0, 0, {0, 0}, ""}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(TraficManager, PoolsTakeTurnsAndHeavyLeavesFromItsIndex) {
  TrafficScene s(2, 2, 3, 0);
  game::Level& l = s.level(TraficType::Direct, {0, 0, 0}, {{1, 0, 0}});
  l.HeavyTrafic = true;
  l.TraficGap = {0.f, 0.f};
  l.TrafficSpeed = 10.f;  // 10 s trips: nothing comes back during this test
  s.silence();
  s.awake();
  auto& rnd = s.ts.scene.random();
  // gap, then per send step: heavy at index 1; cop; taxi; cop; heavy at index 0.
  rnd.script({0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0});
  s.trafic->StartTrafic(&l);
  s.ts.step(5);
  const auto names = [](const auto& list) {
    std::vector<std::string> out;
    for (auto* v : list) out.push_back(v->gameObject().name());
    return out;
  };
  EXPECT_EQ(names(s.trafic->HeavyVehicleInUse), (std::vector<std::string>{"Heavy1", "Heavy0"}));
  EXPECT_EQ(names(s.trafic->HeavyVehicleInGame), (std::vector<std::string>{"Heavy2"}));
  EXPECT_EQ(names(s.trafic->CopsInUse), (std::vector<std::string>{"Cop0", "Cop1"}));
  EXPECT_TRUE(s.trafic->CopsInGame.empty());
  EXPECT_EQ(names(s.trafic->TaxiInUse), (std::vector<std::string>{"Taxi0"}));
  EXPECT_EQ(names(s.trafic->TaxiInGame), (std::vector<std::string>{"Taxi1"}));
  for (auto* v : s.trafic->CopsInUse) EXPECT_TRUE(v->gameObject().activeSelf());
  for (auto* v : s.trafic->TaxiInGame) EXPECT_FALSE(v->gameObject().activeSelf());

  // Trips end after 10 s and hand the vehicles back to the end of their free lists, in the
  // order they were sent.
  s.trafic->StopTrafic();
  s.ts.simulate(11);
  EXPECT_EQ(names(s.trafic->HeavyVehicleInGame),
            (std::vector<std::string>{"Heavy2", "Heavy1", "Heavy0"}));
  EXPECT_EQ(names(s.trafic->CopsInGame), (std::vector<std::string>{"Cop0", "Cop1"}));
  EXPECT_EQ(names(s.trafic->TaxiInGame), (std::vector<std::string>{"Taxi1", "Taxi0"}));
  EXPECT_TRUE(s.trafic->HeavyVehicleInUse.empty());
  EXPECT_TRUE(s.trafic->CopsInUse.empty());
  EXPECT_TRUE(s.trafic->TaxiInUse.empty());
  for (auto* v : s.trafic->HeavyVehicleInGame) EXPECT_FALSE(v->gameObject().activeSelf());
}

// ---- Light timetable -----------------------------------------------------------------------

TEST(TraficManager, ZeroLightGapCyclesEveryTwoSecondsAndSendsNothing) {
  TrafficScene s;
  game::Level& l = s.level(TraficType::Light);
  l.LightGap = {0.f, 0.f};
  l.TraficGap = {1.f, 1.f};
  s.ts.dt = 0.125f;  // exact in binary: waits end on predictable frames
  s.awake();
  s.trafic->StartTrafic(&l);
  s.ts.simulate(10);

  const auto ev = s.events("light");
  std::vector<std::string> expected = {"setup", "stop"};
  for (int i = 0; i < 4; ++i) expected.insert(expected.end(), {"ready", "go", "hold", "stop"});
  const auto phases = s.lightPhases();
  ASSERT_GE(phases.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(phases.begin(), phases.begin() + expected.size()), expected);
  // Frame of each call: ready at once; go 1 s (8 frames) later; hold on the next frame (a wait
  // of 0 s); stop 1 s after that; the next ready in the same step as stop.
  std::vector<double> frames;
  for (const auto& e : ev) frames.push_back(TrafficScene::number(e, "f"));
  const std::vector<double> want = {0, 0, 0, 8, 9, 17, 17, 25, 26, 34, 34, 42, 43, 51};
  ASSERT_GE(frames.size(), want.size());
  EXPECT_EQ(std::vector<double>(frames.begin(), frames.begin() + want.size()), want);
  EXPECT_EQ(s.sentTotal(), 0);
}

TEST(TraficManager, StopPhaseSendsUntilItsGapsReachItsLength) {
  TrafficScene s(5, 5, 0, 0);
  game::Level& l = s.level(TraficType::Light, {0, 0, 0}, {{1, 0, 0}});
  l.LightGap = {2.5f, 2.5f};  // stop phase: gaps of 1 s sent at 1, 2, 3 (3 >= 2.5)
  l.TraficGap = {1.f, 1.f};
  l.TrafficSpeed = 0.1f;
  s.ts.dt = 0.125f;
  s.awake();
  s.trafic->StartTrafic(&l);
  s.ts.simulate(3.1);
  EXPECT_EQ(s.sentTotal(), 3);
  const auto ready = s.events("light", {"\"phase\":\"ready\""});
  ASSERT_EQ(ready.size(), 1u);
  const auto sent = s.events("traffic");
  // The last vehicle of the stop phase goes in the same step as the ready light.
  EXPECT_EQ(TrafficScene::number(ready[0], "f"), TrafficScene::number(sent.back(), "f"));
  // Go phase of 2.5 s plus 1 s of ready: nothing is sent until the next stop phase.
  s.ts.simulate(4.4);  // t = 7.5: ready 3, go 4, hold 6.5, stop 7.5
  EXPECT_EQ(s.sentTotal(), 3);
  s.ts.simulate(1.0);
  EXPECT_EQ(s.sentTotal(), 4);
}

TEST(TraficManager, EmptyPoolsStillCycleTheLight) {
  TrafficScene s(0, 0, 0, 0);
  game::Level& l = s.level(TraficType::Light);
  l.HeavyTrafic = true;
  l.LightGap = {1.f, 1.f};
  l.TraficGap = {0.5f, 0.5f};
  s.awake();
  s.trafic->StartTrafic(&l);
  s.ts.simulate(20);
  EXPECT_EQ(s.sentTotal(), 0);
  const auto ph = s.lightPhases();
  EXPECT_GE(std::count(ph.begin(), ph.end(), "go"), 4);
}

// ---- Train timetable -----------------------------------------------------------------------

TEST(TraficManager, TrainGapUnderFourSecondsGivesFourSecondsAndOneFrame) {
  TrafficScene s(0, 0, 0, 3);
  game::Level& l = s.level(TraficType::Direct, {0, 0, 0}, {{1, 0, 0}});
  l.Train = true;
  l.TraficGap = {1.f, 3.f};
  l.TrafficSpeed = 0.1f;
  s.ts.dt = 0.125f;
  s.awake();
  s.trafic->StartTrafic(&l);
  s.ts.simulate(20);
  const auto trains = s.events("traffic", {"\"kind\":\"train\""});
  ASSERT_GE(trains.size(), 4u);
  // First: one frame of the negative wait, then 2 s + 2 s; then every 33 frames.
  EXPECT_EQ(TrafficScene::number(trains[0], "f"), 33);
  for (std::size_t i = 1; i < trains.size(); ++i)
    EXPECT_EQ(TrafficScene::number(trains[i], "f") - TrafficScene::number(trains[i - 1], "f"), 33);
}

TEST(TraficManager, TrainPeriodIsTheDrawnGap) {
  TrafficScene s(0, 0, 0, 3);
  game::Level& l = s.level(TraficType::Direct, {0, 0, 0}, {{1, 0, 0}});
  l.Train = true;
  l.TraficGap = {6.f, 6.f};
  l.TrafficSpeed = 0.1f;
  s.ts.dt = 0.125f;
  s.awake();
  s.trafic->StartTrafic(&l);
  s.ts.simulate(20);
  const auto trains = s.events("traffic", {"\"kind\":\"train\""});
  ASSERT_EQ(trains.size(), 3u);
  EXPECT_EQ(TrafficScene::number(trains[0], "f"), 48);
  EXPECT_EQ(TrafficScene::number(trains[1], "f"), 96);
  EXPECT_EQ(TrafficScene::number(trains[2], "f"), 144);
}

// ---- Starting and stopping -----------------------------------------------------------------

TEST(TraficManager, StartTwiceRunsOneTimetable) {
  TrafficScene s(20, 20, 0, 0);
  game::Level& a = s.level(TraficType::Light, {0, 0, 0}, {{1, 0, 0}});
  game::Level& b = s.level(TraficType::Direct, {0, 0, 0}, {{1, 0, 0}});
  for (game::Level* l : {&a, &b}) {
    l->TraficGap = {1.f, 1.f};
    l->LightGap = {100.f, 100.f};
    l->TrafficSpeed = 0.1f;
  }
  s.ts.dt = 0.125f;
  s.awake();
  s.trafic->StartTrafic(&b);
  s.trafic->StartTrafic(&b);
  s.ts.simulate(10.05);
  EXPECT_EQ(s.sentTotal(), 10);

  // Switching to a light level replaces the road timetable: one vehicle a second still.
  s.trafic->StartTrafic(&a);
  s.trafic->StartTrafic(&a);
  s.ts.simulate(10.0);
  EXPECT_EQ(s.sentTotal(), 20);
  const auto ph = s.lightPhases();
  EXPECT_EQ(std::count(ph.begin(), ph.end(), "setup"), 2);
  EXPECT_EQ(s.trafic->currentLevel(), &a);
}

TEST(TraficManager, StopCallsLightStopThenRemoveAndLetsTripsFinish) {
  TrafficScene s(2, 2, 0, 0);
  game::Level& l = s.level(TraficType::Direct, {0, 0, 0}, {{10, 0, 0}});
  l.TraficGap = {1.f, 1.f};
  l.TrafficSpeed = 0.2f;  // a 2 s trip
  s.ts.dt = 0.125f;
  s.awake();
  s.trafic->StartTrafic(&l);
  s.ts.simulate(1.0);
  ASSERT_EQ(s.sentTotal(), 1);
  s.trafic->StopTrafic();
  EXPECT_EQ(s.lightPhases(), (std::vector<std::string>{"stop", "remove"}));
  const std::size_t busy = s.trafic->CopsInUse.size() + s.trafic->TaxiInUse.size();
  EXPECT_EQ(busy, 1u);
  s.ts.simulate(5);
  EXPECT_EQ(s.sentTotal(), 1);  // no timetable any more
  EXPECT_TRUE(s.trafic->CopsInUse.empty());
  EXPECT_TRUE(s.trafic->TaxiInUse.empty());
  EXPECT_EQ(s.trafic->CopsInGame.size() + s.trafic->TaxiInGame.size(), 4u);
}

TEST(TraficManager, NullLevelAndNullLightAreSkipped) {
  TrafficScene s;
  s.awake();
  s.trafic->StartTrafic(nullptr);
  s.trafic->StopTrafic();
  s.ts.simulate(5);
  EXPECT_EQ(s.sentTotal(), 0);
  EXPECT_EQ(s.trafic->currentLevel(), nullptr);
}

}  // namespace
