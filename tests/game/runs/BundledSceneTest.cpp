// The runner slots of the bundled scene under its real physics: what the scene authors for the
// bodies has to let the runs behave as the game means them to.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/physics/RigidBody.h"
#include "engine/platform/Platform.h"
#include "engine/render/Animator.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Root.h"
#include "game/runs/CarManager.h"
#include "game/runs/CarUnit.h"
#include "game/runs/Unit.h"
#include "game/traffic/TraficManager.h"
#include "tests/support/BundledScene.h"

namespace {

constexpr float kDt = 1.f / 60.f;

// The bundled scene with `level` as the saved level, its traffic stopped, so that the only
// vehicle about is the one a test puts down.
struct Bundled {
  eng::Platform platform;
  std::unique_ptr<eng::Scene> scene;
  game::Root* root = nullptr;
  game::CarManager* cars = nullptr;

  explicit Bundled(int level) {
    platform.prefs().setInt("Level", level);
    auto loaded = test::loadBundledScene(platform);
    if (!loaded) {
      ADD_FAILURE() << loaded.error().message;
      return;
    }
    scene = std::move(*loaded);
    scene->frame(kDt);  // the level manager lines the levels up and starts the traffic
    root = game::Root::ins;
    root->trafic->StopTrafic();
    cars = root->car;
    cars->LoadLevel(root->lvl->current);
  }

  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) scene->frame(kDt);
  }
  int crashes() const { return static_cast<int>(scene->trace().count("crash")); }

  /// One of the scene's own taxis, parked at `pos` (on the road's height, like its trips).
  eng::GameObject& parkTaxi(eng::Vec3 pos) {
    eng::GameObject* taxi = scene->find("Vehicles/Taxis/Taxi0");
    EXPECT_NE(taxi, nullptr);
    taxi->transform().setPosition(pos);
    taxi->setActive(true);
    return *taxi;
  }
};

struct KindCase {
  const char* name;
  int level;  // a level of the bundled scene whose runners are of this kind
  game::RaiderType kind;
};
void PrintTo(const KindCase& c, std::ostream* os) {
  *os << c.name;
}
const KindCase kKinds[] = {{"Car", 1, game::RaiderType::Car},
                           {"Bike", 6, game::RaiderType::Bike},
                           {"RunningHuman", 4, game::RaiderType::Humnoid}};

class BundledRunnerTest : public ::testing::TestWithParam<KindCase> {};

// Every body's own collider is off until 0.05 s after launch, the very first run included:
// traffic standing on the runner origin does not hit a runner that has only just appeared.
TEST_P(BundledRunnerTest, FirstRunCannotBeHitBeforeTheLaunchDelay) {
  Bundled b(GetParam().level);
  ASSERT_TRUE(b.scene);
  ASSERT_EQ(b.cars->current->typeRaid, GetParam().kind);
  b.parkTaxi(b.cars->current->CarOrigin->position());
  b.step();
  b.cars->ShootCar();
  b.step(2);  // 0.033 s
  EXPECT_EQ(b.crashes(), 0);
  b.step(4);  // 0.1 s
  EXPECT_EQ(b.crashes(), 1);
}

// A crashed body is handed to physics; for the three seconds that its wreck lies it stays on
// the road, near where it crashed, instead of dropping through the road or being flung away.
TEST_P(BundledRunnerTest, WreckLiesOnTheRoadNearTheCrash) {
  Bundled b(GetParam().level);
  ASSERT_TRUE(b.scene);
  game::CarUnit* slot = b.cars->InGameAvailable.front();
  b.cars->ShootCar();
  b.step(6);
  ASSERT_EQ(b.crashes(), 0);
  // Parked across the first leg, a little ahead of the runner.
  const eng::Vec3 runner = slot->transform().position();
  const eng::Vec3 ahead = b.cars->current->points.front()->position() - runner;
  b.parkTaxi(runner + glm::normalize(eng::Vec3(ahead.x, 0.f, ahead.z)) * 4.f);
  for (int i = 0; i < 300 && b.crashes() == 0; ++i) b.step();
  ASSERT_EQ(b.crashes(), 1);
  game::Unit* body = slot->current;
  const eng::Vec3 crash = body->transform().position();
  float highest = crash.y;
  for (int i = 0; i < 174; ++i) {  // 2.9 s: the wreck has not started to shrink yet
    b.step();
    highest = std::max(highest, body->transform().position().y);
  }
  const eng::Vec3 p = body->transform().position();
  EXPECT_GT(p.y, -0.3f);
  EXPECT_LT(p.y, 3.f);
  EXPECT_LT(highest, 8.f);
  EXPECT_LT(glm::length(eng::Vec3(p.x - crash.x, 0.f, p.z - crash.z)), 20.f);
  EXPECT_LT(glm::length(body->rgbd->velocity()), 10.f);
}

// The crashes of a run, as the trace has them ("car" is the slot's colour).
std::vector<std::string> crashedCars(eng::Scene& scene) {
  std::vector<std::string> cars;
  for (const std::string& l : scene.trace().lines()) {
    if (l.find("\"ev\":\"crash\"") == std::string::npos) continue;
    const auto at = l.find("\"car\":\"");
    if (at != std::string::npos) cars.push_back(l.substr(at + 7, l.find('"', at + 7) - at - 7));
  }
  return cars;
}

// A runner sent right behind another catches up with it at the first corner, where the one in
// front slows down: it runs into the other's "Player" body with its self-destruct trigger and
// crashes; the one in front goes on and completes its lap.
TEST_P(BundledRunnerTest, RunnerSentRightBehindAnotherCrashesIntoIt) {
  Bundled b(GetParam().level);
  ASSERT_TRUE(b.scene);
  b.scene->trace().toMemory();
  game::CarUnit* first = b.cars->InGameAvailable[0];
  game::CarUnit* second = b.cars->InGameAvailable[1];
  b.cars->ShootCar();
  b.step(6);  // 0.1 s
  b.cars->ShootCar();
  for (int i = 0; i < 600 && b.crashes() == 0; ++i) b.step();
  EXPECT_EQ(crashedCars(*b.scene), std::vector<std::string>{second->colorName});
  EXPECT_TRUE(second->used);
  EXPECT_FALSE(first->used);
  // The running human falls over: its trigger's hook fires the body's "HitHuman".
  if (GetParam().kind == game::RaiderType::Humnoid) {
    ASSERT_NE(second->current->anim, nullptr);
    EXPECT_EQ(second->current->anim->currentState(), "HitHuman");
  }
  for (int i = 0; i < 3000 && b.scene->trace().count("lap") == 0; ++i) b.step();
  EXPECT_EQ(b.scene->trace().count("lap"), 1u);
  EXPECT_EQ(crashedCars(*b.scene).size(), 1u);
}

// A lap ends short of the garage: a runner waiting out the second before its lap is reported
// is not in the way of the next one leaving the garage, and one arriving behind it stops clear
// of it.
TEST_P(BundledRunnerTest, RunnersAtTheEndOfTheirLapsAndLeavingTheGarageDoNotTouch) {
  Bundled b(GetParam().level);
  ASSERT_TRUE(b.scene);
  b.scene->trace().toMemory();
  auto endsOfLaps = [&] {
    int n = 0;
    for (const std::string& l : b.scene->trace().lines())
      if (l.find("\"name\":\"SoftTing\"") != std::string::npos) ++n;
    return n;
  };
  b.cars->ShootCar();  // A
  b.step(48);          // 0.8 s
  b.cars->ShootCar();  // B, close behind
  for (int i = 0; i < 1200 && endsOfLaps() == 0; ++i) b.step();
  ASSERT_EQ(endsOfLaps(), 1);  // A stands at its last point for a second
  b.cars->ShootCar();          // C leaves the garage now
  for (int i = 0; i < 60 * 30 && b.scene->trace().count("lap") < 3; ++i) b.step();
  EXPECT_EQ(b.crashes(), 0);
  EXPECT_EQ(b.scene->trace().count("lap"), 3u);
}

INSTANTIATE_TEST_SUITE_P(Table, BundledRunnerTest, ::testing::ValuesIn(kKinds),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
