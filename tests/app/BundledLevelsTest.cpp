// The bundled levels as a player meets them: crossing roads clear of the protesters and of the
// lap's end, and a crowd that a player who does nothing cannot outlast.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "app/BotView.h"
#include "app/CashlapHooks.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/Platform.h"
#include "engine/render/UiButton.h"
#include "engine/render/UiRect.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/flow/GameStatus.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/hud/UiElements.h"
#include "game/money/MoneyManager.h"
#include "game/runs/CarManager.h"
#include "game/runs/CarUnit.h"
#include "game/runs/Unit.h"
#include "game/traffic/CopCar.h"
#include "game/traffic/TaxiCar.h"
#include "game/traffic/TraficManager.h"
#include "game/traffic/TrainUnit.h"

namespace {

struct Game {
  eng::Platform platform;
  std::unique_ptr<eng::Scene> scene;
  app::BotSight sight;

  Game(app::Bot::Kind kind, int level, std::uint64_t seed) {
    platform.prefs().setInt("Level", level);
    auto loaded = app::loadHeadlessGame(CASHLAP_CONTENT_DIR "/scene.json", platform, seed, kind);
    if (!loaded) {
      ADD_FAILURE() << loaded.error().message;
      return;
    }
    scene = std::move(*loaded);
    sight = app::BotSight::of(*scene);
  }
  game::GameStatus status() const { return sight.manager->Status; }
  void frame() { scene->frame(1.f / 60); }
};

// Half the widest side-to-side extent of the box colliders under `o` (vehicles drive along their
// own z), with or without triggers.
float halfWidth(const eng::GameObject& o, bool triggers) {
  float w = 0.f;
  for (const auto& c : o.components())
    if (const auto* b = dynamic_cast<const eng::BoxCollider*>(c.get());
        b && (triggers || !b->isTrigger))
      w = std::max(w, b->size.x * 0.5f);
  for (const eng::Transform* ch : o.transform().children())
    w = std::max(w, halfWidth(ch->gameObject(), triggers));
  return w;
}

// Half the longest ground side of the solid box colliders of a body (it may face any way).
float halfReach(const eng::GameObject& o) {
  float r = 0.f;
  for (const auto& c : o.components())
    if (const auto* b = dynamic_cast<const eng::BoxCollider*>(c.get()); b && !b->isTrigger)
      r = std::max({r, b->size.x * 0.5f, b->size.z * 0.5f});
  return r;
}

// Distance on the ground from the segment a-b to the rectangle lo..hi (x, z).
float distanceToRect(eng::Vec2 a, eng::Vec2 b, eng::Vec2 lo, eng::Vec2 hi) {
  float best = 1e30f;
  for (int i = 0; i <= 4000; ++i) {
    const eng::Vec2 p = a + (b - a) * (static_cast<float>(i) / 4000.f);
    const eng::Vec2 d = glm::max(glm::max(lo - p, p - hi), eng::Vec2(0.f));
    best = std::min(best, glm::length(d));
  }
  return best;
}

eng::Vec2 ground(const eng::Transform& t) {
  return {t.position().x, t.position().z};
}

TEST(BundledLevels, CrossingRoadsKeepClearOfTheProtestersAndOfTheLapsEnd) {
  // Protesters stand anywhere up to half a unit outside the money-rain area, and a pedestrian is
  // 0.35 across its middle; a vehicle is honked through a trigger wider than its body. A
  // runner waits out the last second of its lap on the route's last point.
  Game g(app::Bot::Kind::Off, 0, 1);
  ASSERT_TRUE(g.scene);
  const game::MoneyManager* money = nullptr;
  for (eng::Component* c : g.scene->components())
    if (auto* m = dynamic_cast<game::MoneyManager*>(c)) money = m;
  ASSERT_TRUE(money && money->Left && money->Right && money->Top && money->Bottum);
  const float pedestrian = 0.35f;
  const eng::Vec2 lo(money->Left->position().x - 0.5f - pedestrian,
                     money->Bottum->position().z - 0.5f - pedestrian);
  const eng::Vec2 hi(money->Right->position().x + 0.5f + pedestrian,
                     money->Top->position().z + 0.5f + pedestrian);
  const game::TraficManager& t = *g.sight.trafic;
  const game::CarUnit& slot = *g.sight.car->InGameAvailable.front();
  const auto& levels = g.sight.lvl->lvlList;
  ASSERT_EQ(levels.size(), 10u);
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const game::Level& l = *levels[i];
    if (l.type == game::TraficType::Bar) continue;
    // The vehicles that may run on this level.
    std::vector<const eng::GameObject*> vehicles;
    if (l.type == game::TraficType::Direct && l.Train) {
      for (auto* v : t.TrainInGame) vehicles.push_back(&v->gameObject());
    } else {
      for (auto* v : t.CopsInGame) vehicles.push_back(&v->gameObject());
      for (auto* v : t.TaxiInGame) vehicles.push_back(&v->gameObject());
      if (l.HeavyTrafic)
        for (auto* v : t.HeavyVehicleInGame) vehicles.push_back(&v->gameObject());
    }
    ASSERT_FALSE(vehicles.empty()) << i;
    float honk = 0.f, body = 0.f;
    for (const eng::GameObject* v : vehicles) {
      honk = std::max(honk, halfWidth(*v, true));
      body = std::max(body, halfWidth(*v, false));
    }
    const game::Unit* runner = l.typeRaid == game::RaiderType::Humnoid ? slot.Human
                               : l.typeRaid == game::RaiderType::Bike  ? slot.Bike
                                                                       : slot.Car;
    const float reach = halfReach(runner->gameObject());
    // In the level's own frame: the level being played sits where the plaza is.
    const eng::Vec2 at = ground(l.transform());
    std::vector<eng::Vec2> road{ground(*l.Traficorigin) - at};
    for (const eng::Transform* p : l.pointsTrafic) road.push_back(ground(*p) - at);
    const eng::Vec2 end = ground(*l.points.back()) - at;
    float plaza = 1e30f, lapEnd = 1e30f;
    for (std::size_t k = 1; k < road.size(); ++k) {
      plaza = std::min(plaza, distanceToRect(road[k - 1], road[k], lo, hi));
      lapEnd = std::min(lapEnd, distanceToRect(road[k - 1], road[k], end, end));
    }
    EXPECT_GT(plaza, honk + 0.1f) << "level " << i + 1 << ": traffic among the protesters";
    EXPECT_GT(lapEnd, body + reach + 0.5f) << "level " << i + 1 << ": lap ends on the road";
  }
}

// Starts the level behind the start screen by one click of its play button, as a player's tap
// would (each click asks for the level to be loaded once more).
void pressPlay(Game& g) {
  bool clicked = false;
  for (int f = 0; f < 600 && g.status() != game::GameStatus::InLevel; ++f) {
    eng::UiRect* play = g.sight.ui->PlayButton;
    if (!clicked && play && play->gameObject().activeInHierarchy())
      if (auto* b = play->gameObject().getComponent<eng::UiButton>(); b && b->interactable)
        clicked = b->click();
    g.frame();
  }
  ASSERT_TRUE(clicked);
  ASSERT_EQ(g.status(), game::GameStatus::InLevel);
}

TEST(BundledLevels, DoingNothingFailsEveryLevel) {
  // Once the level runs nobody taps: no runner, no cash, and the crowd's anger must end the
  // level before its clock does, with time to spare (the clock may run a little short of a
  // second past the level's time).
  // The first level, where the crowd is thinnest, over more seeds.
  for (std::size_t i = 0; i < 10; ++i)
    for (std::uint64_t seed = 1; seed <= (i == 0 ? 8u : 2u); ++seed) {
      Game g(app::Bot::Kind::Off, static_cast<int>(i), seed);
      ASSERT_TRUE(g.scene);
      pressPlay(g);
      const double start = g.scene->clock().time();
      const double levelTime = g.sight.lvl->current->LeveTime;
      while (g.status() == game::GameStatus::InLevel &&
             g.scene->clock().time() - start < levelTime + 5.0)
        g.frame();
      EXPECT_EQ(g.status(), game::GameStatus::Gameover) << "level " << i + 1 << " seed " << seed;
      EXPECT_LT(g.scene->clock().time() - start, 0.97 * levelTime)
          << "level " << i + 1 << " seed " << seed;
      EXPECT_EQ(g.scene->trace().count("send"), 0u);
    }
}

TEST(BundledLevels, TheCarefulBotClearsTheFirstLevel) {
  for (std::uint64_t seed : {1u, 2u, 3u}) {
    Game g(app::Bot::Kind::Careful, 0, seed);
    ASSERT_TRUE(g.scene);
    for (int f = 0; f < 600 && g.status() != game::GameStatus::InLevel; ++f) g.frame();
    ASSERT_EQ(g.status(), game::GameStatus::InLevel);
    const double levelTime = g.sight.lvl->current->LeveTime;
    const double start = g.scene->clock().time();
    while (g.status() == game::GameStatus::InLevel &&
           g.scene->clock().time() - start < levelTime + 5.0)
      g.frame();
    EXPECT_EQ(g.status(), game::GameStatus::Transting) << seed;
    EXPECT_EQ(g.sight.lvl->levelToBeLoaded(), 1) << seed;
    EXPECT_GE(g.scene->trace().count("lap"), 10u) << seed;
  }
}

}  // namespace
