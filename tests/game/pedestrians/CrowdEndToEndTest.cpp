// The crowd in a whole level: status holder, level manager, level clock, fleet, money rain,
// traffic and pedestrians together under physics, built in code on the runs world.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/render/Sprite.h"
#include "game/flow/Gamemanager.h"
#include "game/hud/Clock.h"
#include "game/hud/UiElements.h"
#include "game/hud/UiManager.h"
#include "game/pedestrians/HumanManager.h"
#include "game/pedestrians/HumanUnit.h"
#include "game/traffic/TaxiCar.h"
#include "game/traffic/TraficManager.h"
#include "tests/support/RunsWorld.h"

namespace {

struct CrowdWorld {
  test::RunsWorld w;
  game::Gamemanager* manager = nullptr;
  game::HumanManager* human = nullptr;
  game::TraficManager* trafic = nullptr;
  game::Clock* clock = nullptr;
  eng::GameObject* clockParent = nullptr;
  std::vector<game::HumanUnit*> people;

  /// `pedestrians` pooled pedestrians with capsules of `radius`, starting `startX` units to
  /// either side of a money area of half-width `half` around (0, 0, 0); a route of about 2.4 s
  /// a lap.
  CrowdWorld(int pedestrians, float radius, float half, float startX)
      : w({.slots = 3, .money = 96, .physics = true, .clipSeconds = 0.2f}) {
    w.ts.dt = 1.f / 64.f;  // exact in binary: one-second waits are exactly 64 frames
    w.level->TraficGap = {1.f, 2.f};
    w.level->LightGap = {2.f, 3.f};
    w.level->HumanGap = {0.5f, 1.f};
    w.level->LeveTime = 22.5f;  // clock steps of 1/16 s, four frames each
    w.level->type = game::TraficType::Direct;
    // Runners lap far from the crowd.
    w.route({{0, 0, -12, 90}, {6, 0, -12, 0, "Bank"}, {6, 0, -18, 270}, {0, 0, -18, 0}},
            eng::Vec3(0.f, 0.5f, -18.f));
    w.cars->CarMoveingTime = 0.1f;

    auto& ground = w.ts.make("Ground");
    auto& g = ground.addComponent<eng::BoxCollider>();
    g.size = {60.f, 1.f, 60.f};
    g.center = {0.f, -0.5f, 0.f};
    w.money->Left->setPosition({-half, 0.f, 0.f});
    w.money->Right->setPosition({half, 0.f, 0.f});
    w.money->Bottum->setPosition({0.f, 0.f, -half});
    w.money->Top->setPosition({0.f, 0.f, half});

    manager = &w.ts.add<game::Gamemanager>("Gamemanager");
    manager->root = w.root;
    w.root->manager = manager;
    w.lvl->setEnabled(true);
    w.lvl->lvlList = {w.level};

    buildClock();
    buildCrowd(pedestrians, radius, startX);
    buildTraffic();
    w.audio->WrongSound = w.clip("WrongSound");
    w.audio->LevelClear = w.clip("LevelClear");
    w.audio->DarkNoti = w.clip("DarkNoti");
    w.audio->MoneyCollect = w.clip("MoneyCollect");
    w.audio->SuckedIn = w.clip("SuckedIn");
  }

  void buildClock() {
    auto& uiObj = w.ts.make("Ui");
    auto* ui = &uiObj.addComponent<game::UiManager>();
    ui->root = w.root;
    auto* ele = &uiObj.addComponent<game::UiElements>();
    ele->ui = ui;
    ele->Tanim = w.tanim;
    w.root->ui = ui;
    w.root->uiEle = ele;
    auto& holder = w.ts.make("ClockHolder");
    clock = &holder.addComponent<game::Clock>();
    clock->ele = ele;
    ele->clock = clock;
    clockParent = &w.ts.make("ClockFace");
    clock->Bg = &w.ts.make("Bg", clockParent).addComponent<eng::Sprite>();
    clock->Hand = &w.ts.make("Hand", clockParent).addComponent<eng::Sprite>();
    clock->parent = clockParent;
    clockParent->setActive(false);
  }

  void buildCrowd(int n, float radius, float startX) {
    human = &w.ts.add<game::HumanManager>("Humans");
    human->root = w.root;
    w.root->human = human;
    w.lvl->human = human;
    for (float x : {-startX, startX}) {
      auto& s = w.ts.make("Start");
      s.transform().setPosition({x, 0.33f, 0.f});
      human->HumanStartPoints.push_back(&s.transform());
    }
    for (int i = 0; i < n; ++i) {
      auto& o = w.ts.make("Human" + std::to_string(i));
      o.setTag("Human");
      auto& cap = o.addComponent<eng::CapsuleCollider>();
      cap.radius = radius;
      cap.height = 1.8f;
      // A pedestrian stands 0.33 above the area's ground: its capsule reaches down to the
      // ground, so that it also picks up money lying in its way.
      cap.center = {0.f, 0.57f, 0.f};
      auto* stars = &o.addComponent<eng::ParticleEffect>();
      auto* u = &o.addComponent<game::HumanUnit>();
      u->mang = human;
      u->stars = stars;
      u->HumanMesh = &w.ts.make("Mesh", &o).transform();
      auto& icon = w.ts.make("Icon", &o);
      u->currencyIcon = &icon.addComponent<eng::Sprite>();
      icon.setActive(false);
      o.setActive(false);
      human->InGameHuman.push_back(u);
      people.push_back(u);
    }
  }

  // Taxis cross far from both the route and the crowd.
  void buildTraffic() {
    trafic = &w.ts.add<game::TraficManager>("Trafic");
    trafic->root = w.root;
    w.root->trafic = trafic;
    w.lvl->trafic = trafic;
    auto& origin = w.ts.make("TraficOrigin", &w.level->gameObject());
    origin.transform().setPosition({-20.f, 0.5f, 30.f});
    w.level->Traficorigin = &origin.transform();
    auto& end = w.ts.make("TraficEnd", &w.level->gameObject());
    end.transform().setPosition({20.f, 0.f, 30.f});
    w.level->pointsTrafic = {&end.transform()};
    w.level->TrafficSpeed = 0.05f;
    for (int i = 0; i < 3; ++i) {
      auto& o = w.ts.make("Taxi" + std::to_string(i));
      o.setTag("Trafic");
      auto* t = &o.addComponent<game::TaxiCar>();
      t->SourceAudio = &o.addComponent<eng::SoundSource>();
      o.addComponent<eng::RigidBody>().setKinematic(true);
      o.addComponent<eng::BoxCollider>().size = {1.f, 1.f, 2.f};
      o.setActive(false);
      trafic->TaxiInGame.push_back(t);
    }
  }

  void awake() {
    w.awake();
    w.ts.step(1);  // the level manager's first frame lines the level up and starts its traffic
  }

  int count(const std::string& ev, const std::string& part) const {
    int n = 0;
    for (const std::string& l : w.events(ev)) n += l.find(part) != std::string::npos;
    return n;
  }
  static double number(const std::string& line, const std::string& key) {
    const std::string k = "\"" + key + "\":";
    return std::stod(line.substr(line.find(k) + k.size()));
  }
};

TEST(CrowdEndToEnd, UnpaidCrowdFailsTheLevelAtTheTwentyFirstAngerReport) {
  CrowdWorld c(6, 0.3f, 3.f, 8.f);
  c.w.level->LeveTime = 300.f;  // the crowd's anger comes first
  c.awake();
  c.manager->LoadLevel();
  const double t0 = c.w.ts.now();
  ASSERT_TRUE(c.w.ts.runUntil([&] { return c.manager->Status == game::GameStatus::Gameover; }, 60));
  const auto fails = c.w.events("level");
  const double failAt = [&] {
    for (const auto& l : fails)
      if (l.find("\"op\":\"fail\"") != std::string::npos) return CrowdWorld::number(l, "t");
    return -1.0;
  }();
  ASSERT_GT(failAt, t0);

  // Every protester reports 3, 5, 7 ... s after its arrival: the twenty-first report of the
  // crowd is the one that fails the level, after twenty raises of 5 to exactly 100.
  std::vector<double> reports;
  for (const auto& l : c.w.events("human")) {
    if (l.find("\"what\":\"arrived\"") == std::string::npos) continue;
    const double a = CrowdWorld::number(l, "t");
    for (double r = a + 3.0; r < failAt + 5.0; r += 2.0) reports.push_back(r);
  }
  std::sort(reports.begin(), reports.end());
  ASSERT_GE(reports.size(), 21u);
  EXPECT_DOUBLE_EQ(reports[20], failAt);
  std::vector<double> raises;
  for (const auto& l : c.w.events("temper"))
    if (CrowdWorld::number(l, "value") > 0) raises.push_back(CrowdWorld::number(l, "t"));
  ASSERT_EQ(raises.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_DOUBLE_EQ(raises[i], reports[i]) << i;
  EXPECT_FLOAT_EQ(c.w.lvl->PublicTemper, 100.f);
  EXPECT_EQ(c.w.countShots("WrongSound"), 1);

  // The crowd leaves, the traffic and the clock stop; the level never ends by time.
  c.w.ts.simulate(25);
  EXPECT_TRUE(c.human->HumanInUse.empty());
  EXPECT_EQ(c.human->InGameHuman.size(), c.people.size());
  EXPECT_EQ(c.count("level", "\"op\":\"clear\""), 0);
  EXPECT_FALSE(c.clock->isStarted());
  EXPECT_FALSE(c.clockParent->activeSelf());
  EXPECT_TRUE(c.trafic->TaxiInUse.empty());
  const int sent = static_cast<int>(c.w.events("traffic").size());
  c.w.ts.simulate(5);
  EXPECT_EQ(static_cast<int>(c.w.events("traffic").size()), sent);
  EXPECT_FLOAT_EQ(c.w.lvl->PublicTemper, 100.f);  // reports after the failure are ignored
}

TEST(CrowdEndToEnd, LapsThatPayTheCrowdSurviveTheClock) {
  // Two broad pedestrians over a small rain area catch nearly every item.
  CrowdWorld c(2, 0.9f, 0.3f, 3.f);
  c.awake();
  c.manager->LoadLevel();
  const double t0 = c.w.ts.now();
  float highest = 0.f;
  while (c.manager->Status == game::GameStatus::InLevel && c.w.ts.now() < t0 + 30.0) {
    if (!c.w.cars->InGameAvailable.empty()) c.w.cars->ShootCar();  // the player keeps tapping
    c.w.ts.step(1);
    highest = std::max(highest, c.w.lvl->PublicTemper);
  }
  EXPECT_EQ(c.manager->Status, game::GameStatus::Transting);
  EXPECT_EQ(c.count("level", "\"op\":\"fail\""), 0);
  ASSERT_EQ(c.count("level", "\"op\":\"clear\""), 1);
  // The clock's 361 steps of LeveTime / 360 s.
  const auto clear = c.w.events("level").back();
  EXPECT_NEAR(CrowdWorld::number(clear, "t") - t0, 22.5 * 361 / 360, 1e-6);
  EXPECT_GT(c.w.events("lap").size(), 5u);
  EXPECT_GE(c.count("human", "\"what\":\"satisfied\""), 3);
  EXPECT_LT(highest, 100.f);
  EXPECT_GT(c.count("traffic", "\"kind\":\"taxi\""), 0);  // traffic ran meanwhile
  // Level cleared: the money goes back at once (runners still out will rain again when they
  // finish their laps), the crowd leaves.
  c.w.ts.simulate(0.5);
  EXPECT_TRUE(c.w.money->MoneyInUse.empty());
  c.w.ts.simulate(1.5);
  EXPECT_TRUE(c.human->HumanInUse.empty());
}

}  // namespace
