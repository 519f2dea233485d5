// Crossing warnings from the traffic's own timetable: a mark over each crossing of the route
// lights before a vehicle sent down the road reaches it, and only then.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Scene.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/Level.h"
#include "game/hud/CrossingWarning.h"
#include "game/traffic/CopCar.h"
#include "game/traffic/TaxiCar.h"
#include "tests/game/traffic/TrafficScene.h"

namespace {

using eng::Vec3;

// The route is the square x, z in [-5, 5] (the garage at (0, -5)); the road runs along z = 0
// from x = -20 to x = 20, so it crosses the route's left side 15 units down the road and its
// right side 25 units down. Vehicles are built like the authored ones (2.4 long) and come
// every `gap` seconds; the warning has four marks.
struct WarnRig : test::TrafficScene {
  game::Gamemanager* manager = nullptr;
  game::CrossingWarning* warn = nullptr;
  game::Level* lvl = nullptr;

  explicit WarnRig(float pace = 0.2f, float gap = 10.f) : TrafficScene(3, 4, 0, 0, true) {
    silence();
    ts.dt = 1.f / 60.f;
    manager = &ts.add<game::Gamemanager>("Manager");
    manager->Status = game::GameStatus::InLevel;
    root->manager = manager;
    warn = &ts.add<game::CrossingWarning>("Warn");
    warn->root = root;
    for (int i = 0; i < 4; ++i) {
      eng::GameObject& m = ts.make("W" + std::to_string(i), &warn->gameObject());
      m.transform().setPosition({0, 2.6f, 0});
      warn->marks.push_back(&m);
    }
    lvl = &squareRouteLevel({-20, 0.5f, 0}, {{-20, 0.5f, 0}, {20, 0.5f, 0}});
    lvl->TrafficSpeed = pace;
    lvl->TraficGap = {gap, gap};
    awake();
  }

  eng::GameObject* vehicleOut() {
    for (game::CopCar* v : trafic->CopsInUse) return &v->gameObject();
    for (game::TaxiCar* v : trafic->TaxiInUse) return &v->gameObject();
    return nullptr;
  }
};

TEST(CrossingWarning, CrossingsAreWhereTheRoadMeetsTheRouteInTheOrderAVehicleMeetsThem) {
  struct Case {
    const char* what;
    Vec3 origin;
    std::vector<Vec3> road;
    std::vector<float> along;  // road units from the origin
    std::vector<float> x;      // where, along the route's sides
  };
  const std::vector<Case> cases = {
      {"straight through: two crossings", {-20, 0.5f, 0}, {{20, 0.5f, 0}}, {15, 25}, {-5, 5}},
      {"the other way", {20, 0.5f, 0}, {{-20, 0.5f, 0}}, {15, 25}, {5, -5}},
      {"a turn inside the loop: one crossing",
       {-20, 0.5f, 2},
       {{0, 0.5f, 2}, {0, 0.5f, -2}},
       {15},
       {-5}},
      {"clear of the route", {-20, 0.5f, 20}, {{20, 0.5f, 20}}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TrafficScene s;
    game::Level& l = s.squareRouteLevel(c.origin, c.road);
    const auto got = game::CrossingWarning::crossings(l);
    ASSERT_EQ(got.size(), c.along.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_NEAR(got[i].along, c.along[i], 1e-4f);
      EXPECT_NEAR(got[i].position.x, c.x[i], 1e-4f);
    }
  }
}

// At several paces: each crossing's mark lights when the vehicle's front is 1 to 1.5 s short
// of it (lead 1.5 s, less a frame or two of sighting), or as the vehicle is sent when it is
// sent closer than that; it stays lit until the vehicle has passed, and is dark the rest of
// the time; the marks stand over their crossings.
TEST(CrossingWarning, MarkRisesBeforeAScheduledVehicleReachesTheCrossing) {
  for (const float pace : {0.2f, 0.1f, 0.06f}) {
    SCOPED_TRACE(pace);
    WarnRig r(pace);
    r.trafic->StartTrafic(r.lvl);
    eng::GameObject* v = nullptr;
    while (!(v = r.vehicleOut())) r.ts.step();
    const double sentAt = r.ts.now();
    const float half = 1.f;
    const float crossX[] = {-5.f, 5.f};
    bool lit[2] = {false, false}, passed[2] = {false, false};
    for (int f = 0; f < 60 * 12 && !(passed[0] && passed[1]); ++f) {
      r.ts.step();
      const float x = v->transform().position().x;
      for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const bool on = r.warn->marks[k]->activeSelf();
        const float toFront =
            (crossX[k] - (x + half)) * pace;  // seconds until the front gets there
        if (on && !lit[k]) {
          EXPECT_LE(toFront, 1.5f + 1e-3f);
          if (r.ts.now() - sentAt > 2.5 * r.ts.dt) {
            EXPECT_GE(toFront, 1.0f);
          }
          EXPECT_NEAR(r.warn->marks[k]->transform().position().x, crossX[k], 1e-4f);
          EXPECT_NEAR(r.warn->marks[k]->transform().position().z, 0.f, 1e-4f);
        }
        if (toFront > 1.5f + 2.f * r.ts.dt) {
          EXPECT_FALSE(on) << "too early, " << toFront << " s out";
        }
        if (toFront <= 1.0f && x - half < crossX[k] - 0.1f) {
          EXPECT_TRUE(on) << toFront << " s out";
        }
        lit[k] = lit[k] || on;
        if (lit[k] && !on) passed[k] = true;
        if (passed[k]) {
          EXPECT_FALSE(on);
          EXPECT_GE(x - half, crossX[k] - 2.f * r.ts.dt / pace) << "dark once the back has left";
        }
      }
    }
    EXPECT_TRUE(passed[0] && passed[1]);
    EXPECT_FALSE(r.warn->marks[2]->activeSelf()) << "a level of two crossings lights two marks";
  }
}

// The traffic behind the menu warns of nothing.
TEST(CrossingWarning, NothingLightsOutsideALevel) {
  WarnRig r;
  r.manager->Status = game::GameStatus::Menu;
  r.trafic->StartTrafic(r.lvl);
  for (int f = 0; f < 60 * 8; ++f) {
    r.ts.step();
    for (eng::GameObject* m : r.warn->marks) ASSERT_FALSE(m->activeSelf()) << f;
  }
}

}  // namespace
