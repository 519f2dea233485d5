// When bodies rest, sleep in place and wake: times in seconds mean the same at any step length.
#include <gtest/gtest.h>

#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/detail/RestRule.h"

namespace {

using eng::PhysicsSettings;
using eng::Vec3;
using eng::physics_detail::RestRule;
using eng::physics_detail::StillCount;
using eng::physics_detail::Stirrer;

PhysicsSettings withStep(float step) {
  PhysicsSettings s;
  s.fixedStep = step;
  return s;
}

/// Still steps until the rule says "rest" (0 when it never does within 1000).
int stepsUntilRest(const RestRule& rule, StillCount& c, Vec3 v = Vec3(0.f)) {
  for (int i = 1; i <= 1000; ++i)
    if (rule.restsAfterStep(c, v, Vec3(0.f))) return i;
  return 0;
}

TEST(RestRule, TimesBeforeRestAndSleepAreSecondsWhateverTheStep) {
  struct Case {
    float step;
    int rest;       // still steps before a body rests: 0.2 s
    int restAgain;  // after it was woken and not moved: 0.06 s
    int sleep;      // unmoved steps before a kinematic body sleeps: 0.04 s
  } cases[] = {
      {0.02f, 10, 3, 2},                    // the default step
      {0.01f, 20, 6, 4}, {0.04f, 5, 2, 1},  // 0.06 s is one and a half steps: the second reaches it
      {0.05f, 4, 2, 1},  {1.f / 60.f, 12, 4, 3},  // 0.2 s is 12 steps of 1/60 s, up to rounding
      {0.5f, 1, 1, 1},                            // a step longer than the time: at least one
  };
  for (const Case& k : cases) {
    const RestRule rule(withStep(k.step));
    StillCount c;
    EXPECT_EQ(stepsUntilRest(rule, c), k.rest) << k.step;
    StillCount woken;
    woken.woken = true;
    EXPECT_EQ(stepsUntilRest(rule, woken), k.restAgain) << k.step;
    StillCount placed;
    int sleptAfter = 0;
    for (int i = 1; i <= 100 && !sleptAfter; ++i)
      if (rule.sleepsInPlace(placed, false)) sleptAfter = i;
    EXPECT_EQ(sleptAfter, k.sleep) << k.step;
  }
}

TEST(RestRule, AnyMotionStartsTheCountAgain) {
  const RestRule rule(withStep(0.02f));
  StillCount c;
  for (int i = 0; i < 9; ++i) EXPECT_FALSE(rule.restsAfterStep(c, Vec3(0.f), Vec3(0.f)));
  // One step too fast (or turning) and the ten still steps start over; a woken body that moves
  // is an ordinary one again.
  c.woken = true;
  EXPECT_FALSE(rule.restsAfterStep(c, Vec3(0, 0, 0.081f), Vec3(0.f)));
  EXPECT_FALSE(c.woken);
  EXPECT_EQ(stepsUntilRest(rule, c), 10);
  StillCount spun;
  for (int i = 0; i < 9; ++i) rule.restsAfterStep(spun, Vec3(0.f), Vec3(0.f));
  EXPECT_FALSE(rule.restsAfterStep(spun, Vec3(0.f), Vec3(0.16f, 0, 0)));
  EXPECT_EQ(stepsUntilRest(rule, spun), 10);
  // Asleep in place until moved; moved, it counts from nothing.
  StillCount k;
  EXPECT_FALSE(rule.sleepsInPlace(k, false));
  EXPECT_TRUE(rule.sleepsInPlace(k, false));
  EXPECT_TRUE(rule.sleepsInPlace(k, false));
  EXPECT_FALSE(rule.sleepsInPlace(k, true));
  EXPECT_FALSE(rule.sleepsInPlace(k, false));
  EXPECT_TRUE(rule.sleepsInPlace(k, false));
}

TEST(RestRule, StillAndWakingSpeedsAtTheirBoundaries) {
  const RestRule rule(withStep(0.02f));
  struct Case {
    const char* what;
    Vec3 v, w;
    bool still;
  } still[] = {
      {"at rest", Vec3(0.f), Vec3(0.f), true},
      {"at the rest speed", Vec3(0.08f, 0, 0), Vec3(0.f), true},
      {"above it", Vec3(0, 0.0801f, 0), Vec3(0.f), false},
      {"at the rest spin", Vec3(0.f), Vec3(0, 0, 0.15f), true},
      {"above it", Vec3(0.f), Vec3(0, 0.1501f, 0), false},
  };
  for (const Case& c : still) EXPECT_EQ(rule.still(c.v, c.w), c.still) << c.what;

  struct Wake {
    const char* what;
    Stirrer other;
    Vec3 v, w;
    bool touching;
    bool wakes;
  } wakes[] = {
      {"a dynamic body at the wake speed", Stirrer::Dynamic, Vec3(0.3f, 0, 0), Vec3(0.f), false,
       false},
      {"a dynamic body above it, bounds met", Stirrer::Dynamic, Vec3(0.31f, 0, 0), Vec3(0.f), false,
       true},
      {"a slow dynamic body touching", Stirrer::Dynamic, Vec3(0.2f, 0, 0), Vec3(0.f), true, false},
      {"moved by code, bounds met only", Stirrer::ByCode, Vec3(2, 0, 0), Vec3(0.f), false, false},
      {"moved by code, touching", Stirrer::ByCode, Vec3(2, 0, 0), Vec3(0.f), true, true},
      {"turned by code, touching", Stirrer::ByCode, Vec3(0.f), Vec3(0, 1, 0), true, true},
      {"left in place by code, touching", Stirrer::ByCode, Vec3(0.f), Vec3(0.f), true, false},
      {"static, asleep or resting", Stirrer::None, Vec3(5, 0, 0), Vec3(0.f), true, false},
  };
  for (const Wake& c : wakes)
    EXPECT_EQ(rule.wakes(c.other, c.v, c.w, c.touching), c.wakes) << c.what;
}

}  // namespace
