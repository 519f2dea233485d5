#include <gtest/gtest.h>

#include <string>

#include "engine/render/Animator.h"
#include "game/pedestrians/HumanStride.h"
#include "tests/game/pedestrians/CrowdScene.h"

namespace {

using test::CrowdScene;
using test::Pedestrian;

// A crowd whose first pedestrian carries an animator and the stride component, as authored.
struct StrideCrowd : CrowdScene {
  eng::Animator* anim = nullptr;
  StrideCrowd() : CrowdScene({.pedestrians = 1, .dt = 1.f / 30.f}) {
    eng::GameObject& o = people[0].obj();
    anim = &o.addComponent<eng::Animator>();
    anim->states = {"Walk", "Stand"};
    anim->defaultState = "Stand";
    o.addComponent<game::HumanStride>().anim = anim;
    awake();
  }
  const Pedestrian& p() const { return people[0]; }
  std::string state() const { return anim->currentState(); }
  // Sends the pedestrian from `start` to `dest` at `pace` seconds per unit.
  void send(eng::Vec3 start, eng::Vec3 dest, float pace) {
    starts[0]->transform().setPosition(start);
    level->HumanGap = {0.f, 0.f};
    ts.scene.random().script({0, 0, dest.x, dest.z, pace});
    human->StartHumanMovement(level);
    level->HumanGap = {1000.f, 1000.f};
    ts.step();
  }
  bool arrived() { return !humanEvents("arrived", &p()).empty(); }
};

TEST(HumanStride, WalksWhileItMovesAndStandsStillThroughItsProtestJumps) {
  StrideCrowd s;
  s.send({-4, 0.33f, 19}, {0, 0, 22}, 0.5f);  // 5 units: 2.5 s
  s.ts.step();
  EXPECT_EQ(s.state(), "Stand") << "placed on its start, not yet on its way";
  s.ts.step();  // a frame behind the first step of the walk
  EXPECT_EQ(s.state(), "Walk");
  while (!s.arrived()) {
    EXPECT_EQ(s.state(), "Walk") << "at " << s.ts.now();
    s.ts.step();
  }
  s.ts.step(2);  // it notices a frame later
  EXPECT_EQ(s.state(), "Stand");
  // Jumping and shouting for five seconds: the body goes up and down, the legs stay still.
  float lowest = 1e9f, highest = -1e9f;
  for (int f = 0; f < 150; ++f) {
    s.ts.step();
    const float y = s.p().mesh->position().y;
    lowest = std::min(lowest, y);
    highest = std::max(highest, y);
    EXPECT_EQ(s.state(), "Stand") << "at " << s.ts.now();
  }
  EXPECT_NEAR(highest - lowest, 1.f, 1e-4f) << "it jumped";
}

TEST(HumanStride, PaidOnItsWayItWalksOnUntilItsWalkStopsAndStartsStandingWhenSentAgain) {
  StrideCrowd s;
  s.send({-4, 0.33f, 19}, {0, 0, 22}, 1.f);  // a 5 s walk
  s.ts.simulate(1.0);
  ASSERT_EQ(s.state(), "Walk");
  for (int i = 0; i < 6; ++i) s.touch(s.p());
  // The walk goes on for 0.35 s after the sixth note, then the pedestrian stops where it is.
  s.ts.simulate(0.3);
  EXPECT_EQ(s.state(), "Walk");
  s.ts.simulate(0.2);
  EXPECT_EQ(s.state(), "Stand");
  EXPECT_FALSE(s.arrived());
  ASSERT_TRUE(s.ts.runUntil([&] { return !s.p().obj().activeSelf(); }, 2.0));
  const std::size_t fired = s.anim->firedTriggers().size();
  // Sent again, from far away: standing while it is put on its new start (the jump there from
  // where it left is no step), walking once it is on its way.
  s.send({10, 0.33f, 19}, {0, 0, 22}, 1.f);
  EXPECT_EQ(s.state(), "Stand");
  s.ts.step();
  EXPECT_EQ(s.state(), "Stand");
  s.ts.step();
  EXPECT_EQ(s.state(), "Walk");
  EXPECT_EQ(s.anim->firedTriggers().size(), fired + 2) << "Stand on activation, then Walk";
}

TEST(HumanStride, AWalkToItsOwnStartPointNeverStrides) {
  StrideCrowd s;
  s.send({1, 0.33f, 20}, {1, 0, 20}, 2.f);
  for (int f = 0; f < 90; ++f) {
    EXPECT_EQ(s.state(), "Stand") << "at " << s.ts.now();
    s.ts.step();
  }
  EXPECT_TRUE(s.arrived());
}

}  // namespace
