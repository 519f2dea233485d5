#include <gtest/gtest.h>

#include "engine/render/Sprite.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Root.h"
#include "game/hud/Clock.h"
#include "game/hud/UiElements.h"
#include "game/hud/UiManager.h"
#include "game/tween/TransformAnimations.h"
#include "tests/support/TestScene.h"

namespace {

// A clock wired to a level manager (whose level index counts the runs that ended by time).
struct ClockRig {
  test::TestScene ts;
  game::Clock* clock = nullptr;
  game::LevelManager* lvl = nullptr;
  eng::GameObject* face = nullptr;

  ClockRig() {
    ts.dt = 1.f / 64.f;  // exact in binary
    auto* root = &ts.add<game::Root>("Root");
    auto* tween = &ts.add<game::TransformAnimations>("Tween");
    lvl = &ts.add<game::LevelManager>("Levels");
    lvl->setEnabled(false);
    lvl->root = root;
    lvl->lvlList = {&ts.add<game::Level>("L0"), &ts.add<game::Level>("L1")};
    root->lvl = lvl;
    auto& uiObj = ts.make("Ui");
    auto* ui = &uiObj.addComponent<game::UiManager>();
    ui->root = root;
    auto* ele = &uiObj.addComponent<game::UiElements>();
    ele->ui = ui;
    ele->Tanim = tween;
    clock = &ts.add<game::Clock>("Clock");
    clock->ele = ele;
    face = &ts.make("Face");
    clock->parent = face;
    clock->Bg = &ts.make("Bg", face).addComponent<eng::Sprite>();
    clock->Hand = &ts.make("Hand", face).addComponent<eng::Sprite>();
    clock->Bg->color = {0.1f, 0.2f, 0.3f, 0.f};
    clock->Hand->color = {0.4f, 0.5f, 0.6f, 0.f};
    clock->Hand->transform().setLocalEulerAngles({0, 0, 123});
    face->setActive(false);
    ts.awake();
  }
  int ended() const { return lvl->levelToBeLoaded(); }
};

TEST(Clock, RunsThreeHundredSixtyOneStepsThenEndsTheLevelByTime) {
  ClockRig r;
  r.clock->LoadClock(22.5f);  // steps of 1/16 s: four frames each
  EXPECT_TRUE(r.clock->isStarted());
  EXPECT_TRUE(r.face->activeSelf());
  EXPECT_NEAR(r.clock->Hand->transform().localEulerAngles().z, 359.f, 1e-3f);  // from 0, one step
  r.ts.simulate(1.0);
  // 16 more steps in the first second; faded to its translucent alphas, colours kept.
  EXPECT_NEAR(r.clock->Hand->transform().localEulerAngles().z, 360.f - 17.f, 1e-2f);
  EXPECT_FLOAT_EQ(r.clock->Bg->color.a, 0.2f);
  EXPECT_FLOAT_EQ(r.clock->Hand->color.a, 0.33f);
  EXPECT_FLOAT_EQ(r.clock->Bg->color.r, 0.1f);
  r.ts.simulate(22.5 * 361 / 360 - 1.0 - r.ts.dt);  // up to the frame before the last step ends
  EXPECT_EQ(r.ended(), 0);
  r.ts.step(1);
  EXPECT_EQ(r.ended(), 1);
  EXPECT_FALSE(r.clock->isStarted());
  r.ts.simulate(0.34);
  EXPECT_TRUE(r.face->activeSelf());
  r.ts.simulate(0.02);
  EXPECT_FALSE(r.face->activeSelf());
  EXPECT_FLOAT_EQ(r.clock->Bg->color.a, 0.f);
  r.ts.simulate(30);
  EXPECT_EQ(r.ended(), 1);  // once per run
}

TEST(Clock, SecondLoadDuringARunChangesNothing) {
  ClockRig r;
  r.clock->LoadClock(22.5f);
  r.ts.simulate(5);
  const float z = r.clock->Hand->transform().localEulerAngles().z;
  r.clock->LoadClock(1.f);
  EXPECT_FLOAT_EQ(r.clock->Hand->transform().localEulerAngles().z, z);
  r.ts.simulate(22.5 * 361 / 360 - 5 - r.ts.dt);  // up to the frame before the last step ends
  EXPECT_EQ(r.ended(), 0);
  r.ts.step(1);
  EXPECT_EQ(r.ended(), 1);
}

TEST(Clock, ForceStopHidesWithoutEndingTheLevel) {
  ClockRig r;
  r.clock->LoadClock(22.5f);
  r.ts.simulate(3);
  r.clock->ForceStop();
  EXPECT_FALSE(r.clock->isStarted());
  r.ts.simulate(0.375);
  EXPECT_FALSE(r.face->activeSelf());
  r.ts.simulate(40);
  EXPECT_EQ(r.ended(), 0);
  // A new run starts from the starting mark.
  r.clock->LoadClock(22.5f);
  EXPECT_TRUE(r.face->activeSelf());
  EXPECT_NEAR(r.clock->Hand->transform().localEulerAngles().z, 359.f, 1e-3f);
}

TEST(Clock, LevelTimeOfThirtySixEndsAfterThirtySixPointOneSeconds) {
  ClockRig r;
  r.ts.dt = 0.05f;  // two frames a step
  r.clock->LoadClock(36.f);
  double endedAt = -1;
  while (r.ts.now() < 40 && endedAt < 0) {
    r.ts.step();
    if (r.ended() == 1) endedAt = r.ts.now();
  }
  // 361 steps of 0.1 s; each wait ends on a frame, which may add a little to each step.
  EXPECT_GE(endedAt, 36.1 - 1e-6);
  EXPECT_LE(endedAt, 36.1 + 0.2);
  EXPECT_NEAR(r.clock->Hand->transform().localEulerAngles().z, 359.f, 1e-2f);  // -361 degrees
}

// A run lasts LeveTime x 361 / 360 at any frame rate, give or take a frame: each step is due a
// 360th of the level time after the previous one, counted from the run's start, so the frame
// that ends one step late does not push the others back.
TEST(Clock, ARunLastsItsTimeAtAnyFrameRate) {
  struct Case {
    float levelTime;
    float dt;
  };
  const Case cases[] = {
      {35.f, 1.f / 144.f}, {35.f, 1.f / 60.f},  {35.f, 1.f / 30.f}, {35.f, 0.05f},
      {35.f, 0.0972f},     {40.f, 1.f / 60.f},  {40.f, 1.f / 30.f}, {40.f, 0.05f},
      {40.f, 0.0972f},     {40.f, 1.f / 144.f}, {3.f, 0.05f},  // several steps a frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "LeveTime " << c.levelTime << ", frame " << c.dt);
    ClockRig r;
    r.ts.dt = c.dt;
    r.ts.step(3);  // the run starts some way into the scene's time
    const double startedAt = r.ts.now();
    r.clock->LoadClock(c.levelTime);
    const double length = static_cast<double>(c.levelTime) * 361.0 / 360.0;
    double endedAt = -1;
    while (r.ts.now() < startedAt + 2.5 * length && endedAt < 0) {
      r.ts.step();
      if (r.ended() == 1) endedAt = r.ts.now() - startedAt;
    }
    EXPECT_GE(endedAt, length - 1e-5);
    EXPECT_LT(endedAt, length + c.dt);
    // The hand made all 361 one-degree steps, from its starting mark at 0.
    EXPECT_NEAR(r.clock->Hand->transform().localEulerAngles().z, 359.f, 1e-2f);
  }
}

// A run of no time (or less) makes all its steps at once, but on the next frame: the level
// manager is never called back from inside its own LoadClock call.
TEST(Clock, ARunOfNoTimeEndsOnTheNextFrame) {
  for (const float t : {0.f, -1.f, 1e-5f}) {
    SCOPED_TRACE(t);
    ClockRig r;
    r.clock->LoadClock(t);
    EXPECT_EQ(r.ended(), 0);
    EXPECT_TRUE(r.clock->isStarted());
    r.ts.step();
    EXPECT_EQ(r.ended(), 1);
    EXPECT_NEAR(r.clock->Hand->transform().localEulerAngles().z, 359.f, 1e-2f);
  }
}

TEST(Clock, ForceStopHidesAfterAThirdOfASecondAndNeverEndsTheLevel) {
  for (const bool running : {true, false}) {
    SCOPED_TRACE(running ? "running" : "idle");
    ClockRig r;
    if (running) {
      r.clock->LoadClock(10.f);
      r.ts.simulate(2);
    }
    const float handZ = r.clock->Hand->transform().localEulerAngles().z;
    r.clock->ForceStop();
    EXPECT_FALSE(r.clock->isStarted());
    if (running) {
      double hiddenAt = -1;
      const double stoppedAt = r.ts.now();
      while (r.ts.now() < stoppedAt + 1 && hiddenAt < 0) {
        r.ts.step();
        if (!r.face->activeSelf()) hiddenAt = r.ts.now() - stoppedAt;
      }
      EXPECT_GE(hiddenAt, 0.35 - 1e-6);
      EXPECT_LE(hiddenAt, 0.35 + r.ts.dt + 1e-6);
    }
    EXPECT_FLOAT_EQ(r.clock->Hand->transform().localEulerAngles().z, handZ);  // stopped
    r.ts.simulate(20);
    EXPECT_EQ(r.ended(), 0);
    EXPECT_FALSE(r.face->activeSelf());
    EXPECT_FLOAT_EQ(r.clock->Bg->color.a, 0.f);
  }
}

}  // namespace
