// Settled bodies rest out of the solver; whatever would move them in a full simulation still
// does.
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "tests/engine/physics/PhysicsRig.h"

namespace {

using eng::Vec3;

struct Pile : test::PhysicsRig {
  eng::GameObject* lower = nullptr;
  eng::GameObject* upper = nullptr;
  Pile() {
    floor();
    lower = &box("lower", Vec3(0, 0.5f, 0), Vec3(1));
    body(*lower);
    ts.simulate(2.0);  // settles and rests on the floor
    upper = &box("upper", Vec3(0, 3.f, 0), Vec3(1));
    body(*upper);
    ts.simulate(2.0);  // falls onto the resting box and rests there
  }
};

TEST(Resting, ABodyDroppedOnARestingOnePilesOnTopOfIt) {
  Pile p;
  EXPECT_NEAR(p.lower->transform().position().y, 0.5f, 0.05f);
  EXPECT_NEAR(p.upper->transform().position().y, 1.5f, 0.05f);
  EXPECT_NEAR(p.upper->transform().position().x, 0.f, 0.05f);
}

TEST(Resting, WhatWouldMoveARestingBodyStillDoes) {
  struct Case {
    const char* what;
    void (*act)(Pile&);
    float upperY;   // where the upper box ends, after 2 s more
    float minMove;  // how far the lower box moved at least
  } cases[] = {
      {"the box beneath goes", [](Pile& p) { p.lower->setActive(false); }, 0.5f, 0.f},
      {"a push",
       [](Pile& p) {
         p.lower->getComponent<eng::RigidBody>()->addForce(Vec3(6, 0, 0),
                                                           eng::ForceMode::VelocityChange);
       },
       0.5f, 1.f},
      {"a velocity",
       [](Pile& p) { p.upper->getComponent<eng::RigidBody>()->setVelocity(Vec3(0, 4, 0)); }, 1.5f,
       0.f},
      {"moved by code", [](Pile& p) { p.lower->transform().setPosition(Vec3(5, 3, 0)); }, 0.5f,
       4.f},
  };
  for (const Case& c : cases) {
    Pile p;
    const Vec3 lower0 = p.lower->transform().position();
    c.act(p);
    p.ts.simulate(2.0);
    EXPECT_NEAR(p.upper->transform().position().y, c.upperY, 0.1f) << c.what;
    if (p.lower->activeSelf()) {
      EXPECT_GE(glm::length(p.lower->transform().position() - lower0), c.minMove) << c.what;
    }
  }
}

TEST(Resting, WhatTouchesARestingBodyMovesItAndWhatOnlyPassesByLeavesItExactlyWhereItLies) {
  struct Case {
    const char* what;
    Vec3 from;
    Vec3 velocity;  // of a ball body; a ball without a body is moved by code at this speed
    bool withBody;
    bool moves;  // whether the resting box is moved at all
  } cases[] = {
      {"a ball rolling into it at 4 m/s", Vec3(-3, 0.5f, 0), Vec3(4, 0, 0), true, true},
      // Moved by code past its side, 3 cm clear: their bounds meet, they never touch (a
      // pedestrian walking over notes that lie close by).
      {"a ball moved past it", Vec3(1.03f, 0.5f, -3), Vec3(0, 0, 2), false, false},
      {"a ball moved through it", Vec3(0.6f, 0.5f, -3), Vec3(0, 0, 2), false, true},
  };
  for (const Case& c : cases) {
    test::PhysicsRig r;
    r.floor();
    auto& box = r.box("box", Vec3(0, 0.5f, 0), Vec3(1));
    r.body(box);
    r.ts.simulate(2.0);  // rests
    const Vec3 rest = box.transform().position();
    const eng::Quat turn = box.transform().rotation();
    auto& ball = r.sphere("ball", c.from);
    if (c.withBody) r.body(ball).setVelocity(c.velocity);
    for (int i = 0; i < 150; ++i) {
      if (!c.withBody)
        ball.transform().setPosition(c.from + c.velocity * (0.02f * static_cast<float>(i)));
      r.ts.step();
    }
    if (c.moves) {
      EXPECT_GT(glm::length(box.transform().position() - rest), 0.05f) << c.what;
    } else {
      EXPECT_EQ(box.transform().position(), rest) << c.what;
      EXPECT_EQ(box.transform().rotation(), turn) << c.what;
    }
  }
}

// Resting bodies have no broadphase pairs with each other or the floor; what they touched
// still counts as touching, so a pile that wakes and settles again reports nothing new.
TEST(Resting, TouchingPairsOfAPileThatWakesWhereItLiesBeginNoMore) {
  struct Case {
    const char* what;
    void (*act)(Pile&);
  } cases[] = {
      {"the upper box is nudged",
       [](Pile& p) {
         p.upper->getComponent<eng::RigidBody>()->addForce(Vec3(0.f),
                                                           eng::ForceMode::VelocityChange);
       }},
      {"the lower box is nudged",
       [](Pile& p) {
         p.lower->getComponent<eng::RigidBody>()->addForce(Vec3(0.f),
                                                           eng::ForceMode::VelocityChange);
       }},
      {"both are nudged, again and again",
       [](Pile& p) {
         for (int i = 0; i < 5; ++i) {
           for (eng::GameObject* o : {p.lower, p.upper})
             o->getComponent<eng::RigidBody>()->addForce(Vec3(0.f), eng::ForceMode::VelocityChange);
           p.ts.simulate(0.5);
         }
       }},
  };
  for (const Case& c : cases) {
    Pile p;
    auto& lowerSeen = p.rec(*p.lower);
    auto& upperSeen = p.rec(*p.upper);
    c.act(p);
    p.ts.simulate(2.0);
    EXPECT_TRUE(lowerSeen.hits.empty()) << c.what;
    EXPECT_TRUE(upperSeen.hits.empty()) << c.what;
    EXPECT_NEAR(p.upper->transform().position().y, 1.5f, 0.05f) << c.what;
  }
  // Lifted off and dropped back, the upper box lands on the lower one: a new beginning.
  Pile p;
  auto& upperSeen = p.rec(*p.upper);
  p.upper->transform().setPosition(Vec3(0, 3.f, 0));
  p.ts.simulate(2.0);
  ASSERT_EQ(upperSeen.hits.size(), 1u);
  EXPECT_EQ(upperSeen.hits[0].c.gameObject, p.lower);
}

TEST(Resting, AKinematicBodyWalkingIntoARestingOneMeetsItAndPushesIt) {
  Pile p;
  auto& walker = p.box("walker", Vec3(-3, 0.5f, 0), Vec3(1));
  p.body(walker).setKinematic(true);
  auto& seen = p.rec(*p.lower);
  p.ts.simulate(1.0);  // left standing, the walker sleeps first
  for (int i = 0; i < 100; ++i) {
    walker.transform().setPosition(walker.transform().position() + Vec3(0.05f, 0, 0));
    p.ts.step();
  }
  EXPECT_FALSE(seen.hits.empty());
  EXPECT_GT(p.lower->transform().position().x, 0.5f);
}

TEST(Resting, AKinematicBodyLeftStandingStillHoldsUpWhatFallsOnIt) {
  test::PhysicsRig r;
  r.floor();
  auto& platform = r.box("platform", Vec3(0, 2.f, 0), Vec3(4, 0.5f, 4));
  r.body(platform).setKinematic(true);
  r.ts.simulate(1.0);
  auto& box = r.box("box", Vec3(0, 5.f, 0), Vec3(1));
  r.body(box);
  r.ts.simulate(2.0);
  EXPECT_NEAR(box.transform().position().y, 2.75f, 0.05f);
  // Moved away, the platform lets it fall to the floor.
  platform.transform().setPosition(Vec3(10, 2.f, 0));
  r.ts.simulate(2.0);
  EXPECT_NEAR(box.transform().position().y, 0.5f, 0.05f);
}

}  // namespace
