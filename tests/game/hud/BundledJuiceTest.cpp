// The bundled scene's pulse, radar feed and walking crowd, in play: what the scene authors has
// to reach the player.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"
#include "engine/render/Animator.h"
#include "engine/render/Model.h"
#include "engine/render/UiRect.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Root.h"
#include "game/hud/AngerMeter.h"
#include "game/hud/MeterPulse.h"
#include "game/hud/TraficDisplaySystem.h"
#include "game/hud/UiElements.h"
#include "game/pedestrians/HumanManager.h"
#include "game/pedestrians/HumanStride.h"
#include "game/pedestrians/HumanUnit.h"
#include "tests/support/BundledScene.h"

namespace {

constexpr float kDt = 1.f / 60.f;

// A level of road traffic (the second) played from its load to its end, with nobody sent to
// pay the crowd: vehicles cross, the crowd walks in and protests, and the temper rises.
TEST(BundledJuice, RoadLevelRaisesAnIconPerVehiclePulsesOnRisesAndItsCrowdWalks) {
  eng::Platform platform;
  platform.prefs().setInt("Level", 1);
  auto loaded = test::loadBundledScene(platform);
  ASSERT_TRUE(loaded) << loaded.error().message;
  eng::Scene& scene = **loaded;
  scene.frame(kDt);
  game::Root* root = game::Root::ins;
  game::TraficDisplaySystem* radar = root->uiEle->trafic;
  game::AngerMeter* meter = root->uiEle->anger;
  auto* pulse = meter->gameObject().getComponent<game::MeterPulse>();
  ASSERT_NE(pulse, nullptr);
  ASSERT_EQ(pulse->target, &meter->parent->transform()) << "it swells the meter as a whole";
  const eng::Vec3 authored = pulse->target->localScale();

  // Traffic behind the start screen raises nothing.
  for (int f = 0; f < 600; ++f) scene.frame(kDt);
  EXPECT_GT(scene.trace().count("traffic"), 0u);
  EXPECT_TRUE(radar->MovingInUse.empty());

  root->manager->LoadLevel();
  const std::uint64_t sentBefore = scene.trace().count("traffic");
  std::vector<eng::UiRect*> prev;
  int raised = 0, pulses = 0, rises = 0, walkingFrames = 0;
  bool was = false, risen = false;
  float temper = root->lvl->PublicTemper;
  for (int f = 0; f < 45 * 60 && root->manager->Status == game::GameStatus::InLevel; ++f) {
    scene.frame(kDt);
    for (eng::UiRect* r : radar->MovingInUse)
      if (std::find(prev.begin(), prev.end(), r) == prev.end()) ++raised;
    prev = radar->MovingInUse;
    if (pulse->pulsing() && !was) ++pulses;
    was = pulse->pulsing();
    // The temper rises in the routines, after the pulse has looked: it shows on the next frame.
    if (risen) {
      EXPECT_TRUE(pulse->pulsing()) << "a frame after a rise, at " << f;
    }
    risen = root->lvl->PublicTemper > temper;
    rises += risen ? 1 : 0;
    temper = root->lvl->PublicTemper;
    if (!pulse->pulsing()) {
      const eng::Vec3 s = pulse->target->localScale();
      ASSERT_TRUE(s.x == authored.x && s.y == authored.y && s.z == authored.z) << "at " << f;
    }
    for (game::HumanUnit* h : root->human->HumanInUse) {
      auto* stride = h->gameObject().getComponent<game::HumanStride>();
      ASSERT_NE(stride, nullptr);
      if (!stride->walking()) continue;
      ++walkingFrames;
      // The body's model strides in the state the pedestrian's animator is in.
      const auto* model = h->HumanMesh->gameObject().getComponent<eng::Model>();
      ASSERT_NE(model, nullptr);
      const std::string& state = stride->anim->currentState();
      EXPECT_NE(std::find(model->runStates.begin(), model->runStates.end(), state),
                model->runStates.end())
          << state;
    }
  }
  const auto sent = static_cast<int>(scene.trace().count("traffic") - sentBefore);
  EXPECT_GE(sent, 3);
  EXPECT_EQ(raised, sent) << "one icon per vehicle (the radar's four are never all up here)";
  EXPECT_GE(rises, 2);
  EXPECT_GE(pulses, 1);
  EXPECT_LE(pulses, rises);
  EXPECT_GT(walkingFrames, 60);
}

// The crowd's bodies have the running human's posed limbs and walk slower than it runs.
TEST(BundledJuice, PedestriansHavePosedLimbsAndAGentlerStrideThanTheRunningHuman) {
  eng::Platform platform;
  auto loaded = test::loadBundledScene(platform);
  ASSERT_TRUE(loaded) << loaded.error().message;
  eng::Scene& scene = **loaded;
  const eng::Model* runner = nullptr;
  if (eng::GameObject* h = scene.find("Fleet/Red/Human"))
    runner = h->getComponentInChildren<eng::Model>();
  ASSERT_NE(runner, nullptr);
  ASSERT_FALSE(runner->runStates.empty());
  scene.frame(kDt);
  ASSERT_FALSE(game::Root::ins->human->InGameHuman.empty());
  for (game::HumanUnit* h : game::Root::ins->human->InGameHuman) {
    SCOPED_TRACE(h->gameObject().name());
    const auto* model = h->HumanMesh->gameObject().getComponent<eng::Model>();
    ASSERT_NE(model, nullptr);
    int legs = 0, arms = 0;
    for (const eng::ModelPart& p : model->parts) {
      legs += p.pose == eng::PoseSlot::LegLeft || p.pose == eng::PoseSlot::LegRight;
      arms += p.pose == eng::PoseSlot::ArmLeft || p.pose == eng::PoseSlot::ArmRight;
    }
    EXPECT_EQ(legs, 2);
    EXPECT_GE(arms, 1);
    EXPECT_LT(model->strideRate, runner->strideRate);
    auto* stride = h->gameObject().getComponent<game::HumanStride>();
    ASSERT_NE(stride, nullptr);
    ASSERT_EQ(stride->anim, h->gameObject().getComponent<eng::Animator>());
    for (const char* s : {"Walk", "Stand"})
      EXPECT_NE(std::find(stride->anim->states.begin(), stride->anim->states.end(), s),
                stride->anim->states.end());
  }
}

}  // namespace
