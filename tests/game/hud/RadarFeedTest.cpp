#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/UiRect.h"
#include "engine/scene/Scene.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/Level.h"
#include "game/hud/RadarFeed.h"
#include "game/hud/TraficDisplaySystem.h"
#include "game/hud/UiManager.h"
#include "tests/game/traffic/TrafficScene.h"

namespace {

using eng::Vec3;

// Road traffic on a level whose route is the square x, z in [-5, 5] (the garage at (0, -5)) and
// whose road runs from (-20, 0) along +x to (0, 0): the route's left side is 15 units down the
// road. Vehicles are built like the authored ones (2 long) and come every second; the radar has
// a few icons and the feed watches the pools.
struct RadarRig : test::TrafficScene {
  game::Gamemanager* manager = nullptr;
  game::TraficDisplaySystem* radar = nullptr;
  game::RadarFeed* feed = nullptr;
  game::Level* lvl = nullptr;
  std::vector<eng::UiRect*> prevInUse;
  int raised = 0;

  explicit RadarRig(int icons = 4, float pace = 0.2f, float gap = 1.f)
      : TrafficScene(3, 4, 0, 0, true) {
    silence();
    ts.dt = 1.f / 60.f;
    manager = &ts.add<game::Gamemanager>("Manager");
    manager->Status = game::GameStatus::InLevel;
    root->manager = manager;
    auto& ui = ts.add<game::UiManager>("Ui");
    ui.Tanim = tween;
    radar = &ts.add<game::TraficDisplaySystem>("Radar");
    radar->ui = &ui;
    for (int i = 0; i < icons; ++i) {
      eng::GameObject& o = ts.make("I" + std::to_string(i), &radar->gameObject());
      radar->MovingIcon.push_back(&o.addComponent<eng::UiRect>());
      o.setActive(false);
    }
    feed = &radar->gameObject().addComponent<game::RadarFeed>();
    feed->root = root;
    feed->radar = radar;
    lvl = &squareRouteLevel({-20, 0.5f, 0}, {{-20, 0.5f, 0}, {0, 0.5f, 0}});
    lvl->type = game::TraficType::Direct;
    lvl->TrafficSpeed = pace;
    lvl->TraficGap = {gap, gap};
    awake();
  }

  // One frame; counts the icons that took off in it.
  void frame() {
    ts.step();
    for (eng::UiRect* r : radar->MovingInUse)
      if (std::find(prevInUse.begin(), prevInUse.end(), r) == prevInUse.end()) ++raised;
    prevInUse = radar->MovingInUse;
  }
  void run(double seconds) {
    const double end = ts.now() + seconds - 1e-9;
    while (ts.now() < end) frame();
  }
};

// Each vehicle sent raises exactly one icon, and the icon tops out (is free again) when the
// vehicle's front reaches the route; the flight is held to 1..6 s.
TEST(RadarFeed, EachVehicleSentRaisesOneIconThatTopsOutWhenItsFrontReachesTheRoute) {
  struct Case {
    float pace;
    double flight;  // the vehicle's front is 15 - 1 units from the route
  };
  for (const Case c : {Case{0.2f, 2.8}, Case{1.f, 6.0}, Case{0.05f, 1.0}}) {
    SCOPED_TRACE(c.pace);
    RadarRig r(4, c.pace);
    r.trafic->StartTrafic(r.lvl);
    while (r.sentTotal() == 0) r.frame();
    const double sentAt = r.ts.now();
    EXPECT_EQ(r.raised, 0);
    r.frame();  // seen on the origin
    ASSERT_EQ(r.raised, 1);
    ASSERT_EQ(r.radar->MovingInUse.size(), 1u);
    eng::UiRect* icon = r.radar->MovingInUse[0];
    eng::GameObject* vehicle = nullptr;
    for (game::CopCar* v : r.trafic->CopsInUse) vehicle = &v->gameObject();
    for (game::TaxiCar* v : r.trafic->TaxiInUse) vehicle = &v->gameObject();
    ASSERT_NE(vehicle, nullptr);
    while (std::find(r.radar->MovingInUse.begin(), r.radar->MovingInUse.end(), icon) !=
           r.radar->MovingInUse.end())
      r.frame();
    EXPECT_NEAR(r.ts.now() - sentAt, c.flight, 2.5 * r.ts.dt);
    if (c.flight > 1.0 && c.flight < 6.0) {
      const float front = vehicle->transform().position().x + 1.f;
      EXPECT_NEAR(front, -5.f, 2.5f * r.ts.dt / c.pace) << "the vehicle is at the route";
    }
    r.run(6.0);
    EXPECT_GE(r.sentTotal(), 4);
    EXPECT_EQ(r.raised, r.sentTotal());
  }
}

TEST(RadarFeed, LeadTimeIsThePaceAlongTheRoadToItsFirstCrossingWithTheRoute) {
  struct Case {
    const char* what;
    Vec3 origin;
    std::vector<Vec3> road;
    float halfLength;
    std::optional<float> units;  // road units from the origin to the crossing, less the half
  };
  const std::vector<Case> cases = {
      {"straight through: the first of two crossings", {-20, 0.5f, 0}, {{20, 0.5f, 0}}, 0.f, 15.f},
      {"the front of a 2-long vehicle", {-20, 0.5f, 0}, {{20, 0.5f, 0}}, 1.f, 14.f},
      {"the road's first node on the origin", {-20, 0.5f, 0}, {{-20, 0, 0}, {20, 0, 0}}, 0.f, 15.f},
      {"over the garage's leg (the route's first)", {3, 0.5f, -20}, {{3, 0.5f, 20}}, 0.f, 15.f},
      {"a turn, crossing on the second leg", {-20, 0.5f, 10}, {{0, 0, 10}, {0, 0, -20}}, 0.f, 25.f},
      {"a road that stays clear of the route",
       {-20, 0.5f, 20},
       {{20, 0.5f, 20}},
       0.f,
       std::nullopt},
      {"the front already past the route", {-5.5f, 0.5f, 0}, {{20, 0.5f, 0}}, 2.f, 0.f},
      {"a road that ends before the route", {-20, 0.5f, 0}, {{-8, 0.5f, 0}}, 0.f, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TrafficScene s(0, 0, 0, 0);
    game::Level& l = s.squareRouteLevel(c.origin, c.road);
    l.TrafficSpeed = 0.3f;
    const std::optional<float> t = game::RadarFeed::leadTime(l, c.halfLength);
    ASSERT_EQ(t.has_value(), c.units.has_value());
    if (t) {
      EXPECT_NEAR(*t, 0.3f * *c.units, 1e-4f);
    }
  }
  test::TrafficScene s(0, 0, 0, 0);
  game::Level& l = s.squareRouteLevel({-20, 0.5f, 0}, {{20, 0.5f, 0}});
  l.Traficorigin = nullptr;
  EXPECT_FALSE(game::RadarFeed::leadTime(l, 0.f).has_value()) << "no origin";
}

TEST(RadarFeed, TrafficBehindTheMenuRaisesNothingAndPlayRaisesFromItsNextVehicle) {
  RadarRig r;
  r.manager->Status = game::GameStatus::Menu;
  r.trafic->StartTrafic(r.lvl);
  r.run(4.5);
  EXPECT_GE(r.sentTotal(), 4);
  EXPECT_EQ(r.raised, 0);
  for (const game::GameStatus st : {game::GameStatus::Transting, game::GameStatus::Gameover}) {
    r.manager->Status = st;
    r.run(1.0);
    EXPECT_EQ(r.raised, 0);
  }
  r.manager->Status = game::GameStatus::InLevel;
  const int before = r.sentTotal();
  r.run(4.0);
  EXPECT_EQ(r.raised, r.sentTotal() - before);
  EXPECT_GE(r.raised, 1);
}

TEST(RadarFeed, ABusyRoadNeverTakesMoreIconsThanTheRadarHas) {
  RadarRig r(2, 0.2f, 0.3f);  // a vehicle every 0.3 s, each icon up 2.8 s
  r.trafic->StartTrafic(r.lvl);
  std::size_t most = 0;
  for (int f = 0; f < 600; ++f) {
    r.frame();
    ASSERT_EQ(r.radar->MovingIcon.size() + r.radar->MovingInUse.size(), 2u);
    most = std::max(most, r.radar->MovingInUse.size());
  }
  EXPECT_EQ(most, 2u);
  // Vehicles sent while both icons fly raise none; the icons come back and are raised again.
  EXPECT_GE(r.raised, 4);
  EXPECT_LT(r.raised, r.sentTotal());
}

// A trip that begins again from the origin without the vehicle going off for a frame (a trip
// left over from the last level ends in the frame the scheduler sends the same vehicle again)
// is a new vehicle on the road; a vehicle that is already on its way is not.
TEST(RadarFeed, AVehicleBackOnTheOriginWithoutGoingOffIsANewOneOnTheRoad) {
  RadarRig r;
  r.trafic->StartTrafic(r.lvl);
  while (r.sentTotal() == 0) r.frame();
  r.frame();
  ASSERT_EQ(r.raised, 1);
  r.trafic->StopTrafic();
  r.run(0.5);
  EXPECT_EQ(r.raised, 1);
  eng::GameObject* vehicle = r.trafic->CopsInUse.empty() ? &r.trafic->TaxiInUse[0]->gameObject()
                                                         : &r.trafic->CopsInUse[0]->gameObject();
  ASSERT_TRUE(vehicle->activeSelf());
  vehicle->transform().setPosition(r.lvl->Traficorigin->position());
  r.frame();
  EXPECT_EQ(r.raised, 2);
  r.run(1.0);
  EXPECT_EQ(r.raised, 2);
}

}  // namespace
