/*
 * Checks the state that render components keep between frames, without drawing anything. Each test
 * builds its own TestScene, adds one component, drives it through calls or fixed time steps and
 * reads the result back. Nothing is shared between tests, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/UiButton.h"
#include "tests/support/TestScene.h"

namespace {

TEST(UiButton, ClickRunsBindingsOnlyWhenItCanBeClicked) {
  test::TestScene ts;
  auto& b = ts.add<eng::UiButton>("Play");
  int clicks = 0;
  b.onClick.add([&] { ++clicks; });
  b.onClick.add([&] { clicks += 10; });
  ts.awake();
  EXPECT_TRUE(b.click());
  EXPECT_EQ(clicks, 11);
  // A refused click returns false and runs no binding, so the total stays at 1 + 10 = 11 through
  // both refusals below.
  b.interactable = false;
  EXPECT_FALSE(b.click());
  b.interactable = true;
  b.gameObject().setActive(false);
  EXPECT_FALSE(b.click());
  EXPECT_EQ(clicks, 11);
}

TEST(ParticleEffect, PlaysForItsDurationOrUntilStopped) {
  test::TestScene ts;
  ts.dt = 0.1f;
  auto& p = ts.add<eng::ParticleEffect>("Fx");
  p.duration = 0.3f;
  ts.step();
  p.play();
  // Two steps of 0.1 reach 0.2 of the 0.3 duration; the third reaches the end and stops the
  // effect.
  ts.step(2);
  EXPECT_TRUE(p.isPlaying());
  ts.step();
  EXPECT_FALSE(p.isPlaying());
  p.loop = true;
  p.play();
  ts.step(20);
  EXPECT_TRUE(p.isPlaying());
  p.gameObject().setActive(false);  // deactivation stops it
  EXPECT_FALSE(p.isPlaying());
  EXPECT_EQ(p.plays(), 2);
}

TEST(Animator, KeepsTriggersInOrderAndEntersNamedStates) {
  test::TestScene ts;
  auto& a = ts.add<eng::Animator>("Runner");
  a.states = {"StartRun", "HitHuman"};
  a.setTrigger("StartRun");
  a.setTrigger("CashCarry");  // no such state: the state stays
  EXPECT_EQ(a.currentState(), "StartRun");
  a.setTrigger("HitHuman");
  EXPECT_EQ(a.firedTriggers(), (std::vector<std::string>{"StartRun", "CashCarry", "HitHuman"}));
  EXPECT_EQ(a.currentState(), "HitHuman");
  // A long run keeps only the latest triggers, oldest first.
  for (int i = 0; i < 100; ++i) a.setTrigger(i % 2 ? "StartRun" : "CashCarry");
  // The history now ends with this trigger, preceded by the loop's last kHistory - 1, so the front
  // is loop index 101 - kHistory. An even kHistory makes that index odd, which is a StartRun.
  a.setTrigger("HitHuman");
  ASSERT_EQ(a.firedTriggers().size(), eng::Animator::kHistory);
  EXPECT_EQ(a.firedTriggers().back(), "HitHuman");
  EXPECT_EQ(a.firedTriggers().front(), "StartRun");  // the 86th of the 100
  EXPECT_EQ(a.currentState(), "HitHuman");
}

TEST(Camera, RayThroughTheScreenCentreFollowsTheView) {
  test::TestScene ts;
  auto& cam = ts.add<eng::Camera>("Cam");
  cam.transform().setPosition({0, 10, 0});
  cam.transform().setEulerAngles({90, 0, 0});  // looking straight down
  const eng::Ray r = cam.screenPointToRay({270, 480}, {540, 960});
  EXPECT_NEAR(r.direction.y, -1.f, 1e-5f);
  // Screen y grows upwards, so 960 is the top edge.
  const eng::Ray top = cam.screenPointToRay({270, 960}, {540, 960});
  // The top edge is half the vertical field of view away from the centre.
  EXPECT_NEAR(glm::degrees(std::acos(glm::dot(top.direction, r.direction))), cam.fieldOfView * 0.5f,
              1e-3f);
}

}  // namespace
