#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/traffic/TrafficScene.h"

namespace {

using game::TraficType;
using test::TrafficScene;

// Sends the scene's only taxi on `l` (a Direct level with a 1 s gap), stops the timetable in the
// sending frame and returns the frame count at which it was sent.
std::uint64_t sendTaxi(TrafficScene& s, game::Level& l) {
  l.type = TraficType::Direct;
  l.TraficGap = {1.f, 1.f};
  const int before = s.sentTotal();
  s.trafic->StartTrafic(&l);
  const bool sent = s.ts.runUntil([&] { return s.sentTotal() > before; }, 5);
  EXPECT_TRUE(sent);
  s.trafic->StopTrafic();
  return s.ts.scene.clock().frameCount();
}

// Frames from the sending frame until the vehicle is back in its free list.
int framesUntilBack(TrafficScene& s, std::vector<eng::Vec3>* track = nullptr) {
  game::TaxiCar* v = s.trafic->TaxiInUse.empty() ? nullptr : s.trafic->TaxiInUse.front();
  int n = 0;
  while (!s.trafic->TaxiInUse.empty() && n < 10000) {
    s.ts.step(1);
    ++n;
    if (track && v) track->push_back(v->transform().position());
  }
  return n;
}

TEST(Trip, KeepsTheOriginsHeightAndTurnsToEachNodesHeading) {
  TrafficScene s(0, 1, 0, 0);
  game::Level& l =
      s.level(TraficType::Direct, {0, 0.5f, 0}, {{10, 3, 0}, {10, -2, 10}}, {90.f, 180.f});
  l.TrafficSpeed = 0.1f;  // 1 s per 10-unit segment
  s.trafic->transform().setEulerAngles({10.f, 45.f, 5.f});
  s.ts.dt = 0.125f;
  s.awake();
  game::TaxiCar* taxi = s.trafic->TaxiInGame.front();
  sendTaxi(s, l);
  EXPECT_TRUE(taxi->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(taxi->transform().position().y, 0.5f);

  std::vector<eng::Vec3> track;
  const int frames = framesUntilBack(s, &track);
  // Two segments of exactly 8 frames each: each arrival lands on a frame and starts the next
  // segment in the same step.
  EXPECT_EQ(frames, 16);
  for (const eng::Vec3& p : track) EXPECT_FLOAT_EQ(p.y, 0.5f);
  // Halfway through the first segment (x from 0 to 10 at z 0), linear in time.
  EXPECT_NEAR(track[3].x, 5.f, 1e-4f);
  EXPECT_NEAR(track[3].z, 0.f, 1e-4f);
  // After 8 frames: on the first node, then heading along z.
  EXPECT_NEAR(track[7].x, 10.f, 1e-4f);
  EXPECT_NEAR(track[11].z, 5.f, 1e-4f);

  const eng::Vec3 end = taxi->transform().position();
  EXPECT_NEAR(end.x, 10.f, 1e-4f);
  EXPECT_NEAR(end.y, 0.5f, 1e-6f);
  EXPECT_NEAR(end.z, 10.f, 1e-4f);
  // The last node's yaw, with the scheduler's own pitch and roll.
  const eng::Vec3 e = taxi->transform().eulerAngles();
  EXPECT_NEAR(e.x, 10.f, 1e-3f);
  EXPECT_NEAR(e.y, 180.f, 1e-3f);
  EXPECT_NEAR(e.z, 5.f, 1e-3f);
  EXPECT_FALSE(taxi->gameObject().activeSelf());
  ASSERT_EQ(s.trafic->TaxiInGame.size(), 1u);
  EXPECT_EQ(s.trafic->TaxiInGame.front(), taxi);
}

TEST(Trip, NextTripStartsAtTheOriginWithThePreviousHeading) {
  TrafficScene s(0, 1, 0, 0);
  game::Level& l = s.level(TraficType::Direct, {1, 0, 1}, {{1, 0, 5}}, {270.f});
  l.TrafficSpeed = 0.1f;  // 0.4 s
  s.awake();
  game::TaxiCar* taxi = s.trafic->TaxiInGame.front();
  taxi->transform().setEulerAngles({0, 30, 0});
  sendTaxi(s, l);
  // The first trip leaves the authored rotation alone until the first node is reached.
  EXPECT_NEAR(taxi->transform().eulerAngles().y, 30.f, 1e-3f);
  framesUntilBack(s);
  EXPECT_NEAR(taxi->transform().eulerAngles().y, 270.f, 1e-3f);
  sendTaxi(s, l);
  EXPECT_EQ(s.sentTotal(), 2);
  const eng::Vec3 p = taxi->transform().position();
  EXPECT_NEAR(p.x, 1.f, 1e-5f);
  EXPECT_NEAR(p.z, 1.f, 1e-5f);
  EXPECT_NEAR(taxi->transform().eulerAngles().y, 270.f, 1e-3f);
}

TEST(Trip, ZeroLengthSegmentTakesNoFrame) {
  const auto run = [](std::vector<eng::Vec3> path) {
    TrafficScene s(0, 1, 0, 0);
    game::Level& l = s.level(TraficType::Direct, {0, 0, 0}, path);
    l.TrafficSpeed = 0.1f;
    s.ts.dt = 0.125f;
    s.awake();
    sendTaxi(s, l);
    return framesUntilBack(s);
  };
  const int plain = run({{10, 0, 0}, {10, 0, 10}});
  EXPECT_EQ(plain, 16);
  // The same node twice (also at another height, which does not count) changes nothing.
  EXPECT_EQ(run({{10, 0, 0}, {10, 4, 0}, {10, 0, 10}}), plain);
  EXPECT_EQ(run({{0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 0, 10}, {10, 0, 10}}), plain);
}

TEST(Trip, ZeroPaceOrEmptyPathEndsWithinTheSendingStep) {
  for (bool emptyPath : {false, true}) {
    SCOPED_TRACE(emptyPath ? "empty path" : "pace 0");
    TrafficScene s(0, 1, 0, 0);
    game::Level& l = s.level(
        TraficType::Direct, {0, 2, 0},
        emptyPath ? std::vector<eng::Vec3>{} : std::vector<eng::Vec3>{{5, 0, 0}, {5, 0, 5}});
    l.TrafficSpeed = emptyPath ? 0.1f : 0.f;
    s.awake();
    game::TaxiCar* taxi = s.trafic->TaxiInGame.front();
    sendTaxi(s, l);
    EXPECT_EQ(s.sentTotal(), 1);
    EXPECT_TRUE(s.trafic->TaxiInUse.empty());
    ASSERT_EQ(s.trafic->TaxiInGame.size(), 1u);  // listed once, not twice
    EXPECT_EQ(s.trafic->TaxiInGame.front(), taxi);
    EXPECT_FALSE(taxi->gameObject().activeSelf());
    const eng::Vec3 p = taxi->transform().position();
    EXPECT_NEAR(p.x, emptyPath ? 0.f : 5.f, 1e-5f);
    EXPECT_NEAR(p.y, 2.f, 1e-5f);
    EXPECT_NEAR(p.z, emptyPath ? 0.f : 5.f, 1e-5f);
  }
}

TEST(Trip, EmptyPathHeavyAndCopReturnOnce) {
  // The send step removes the vehicle from its free list after its trip has already returned
  // it: it must end up listed once, at the end.
  TrafficScene s(2, 0, 3, 0);
  game::Level& l = s.level(TraficType::Direct, {0, 0, 0}, {});
  l.HeavyTrafic = true;
  l.TraficGap = {0.f, 0.f};
  s.silence();
  s.awake();
  s.ts.scene.random().script({0, 0, 1, 0, 1, 0, 0});  // heavy at index 1, then a cop
  s.trafic->StartTrafic(&l);
  s.ts.step(2);
  s.trafic->StopTrafic();
  std::vector<std::string> heavy, cops;
  for (auto* v : s.trafic->HeavyVehicleInGame) heavy.push_back(v->gameObject().name());
  for (auto* v : s.trafic->CopsInGame) cops.push_back(v->gameObject().name());
  EXPECT_EQ(heavy, (std::vector<std::string>{"Heavy0", "Heavy2", "Heavy1"}));
  EXPECT_EQ(cops, (std::vector<std::string>{"Cop1", "Cop0"}));
  EXPECT_TRUE(s.trafic->HeavyVehicleInUse.empty());
  EXPECT_TRUE(s.trafic->CopsInUse.empty());
}

TEST(Trip, LevelChangeTakesTheNewPaceOnTheOldPath) {
  TrafficScene s(0, 1, 0, 0);
  game::Level& a = s.level(TraficType::Direct, {0, 0, 0}, {{10, 0, 0}, {20, 0, 0}});
  a.TrafficSpeed = 0.1f;  // 1 s per segment
  game::Level& b = s.level(TraficType::Bar, {0, 0, 0}, {{0, 0, 50}});
  b.TrafficSpeed = 0.3f;  // 3 s per segment
  s.ts.dt = 0.125f;
  s.awake();
  game::TaxiCar* taxi = s.trafic->TaxiInGame.front();
  sendTaxi(s, a);
  s.ts.step(4);  // half of the first segment
  s.trafic->StartTrafic(&b);
  // The first segment keeps the pace it began with: 4 more frames. The second segment reads the
  // new level's pace: 24 frames.
  const int frames = framesUntilBack(s);
  EXPECT_EQ(frames, 4 + 24);
  EXPECT_NEAR(taxi->transform().position().x, 20.f, 1e-4f);
  EXPECT_NEAR(taxi->transform().position().z, 0.f, 1e-4f);
}

}  // namespace
