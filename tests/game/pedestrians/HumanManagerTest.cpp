#include <gtest/gtest.h>

#include <vector>

#include "tests/game/pedestrians/CrowdScene.h"

namespace {

using test::CrowdScene;
using test::Pedestrian;

TEST(HumanManager, ZeroGapSendsOneAFrameUntilThePoolIsEmpty) {
  CrowdScene s({.pedestrians = 4});
  s.level->HumanGap = {0.f, 0.f};
  s.awake();
  s.human->StartHumanMovement(s.level);
  s.ts.step(6);
  const auto sent = s.humanEvents("sent");
  ASSERT_EQ(sent.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(CrowdScene::number(sent[i], "f"), i + 1);
    EXPECT_NE(sent[i].find("\"name\":\"Human" + std::to_string(i) + "\""), std::string::npos);
  }
  EXPECT_TRUE(s.human->InGameHuman.empty());
  ASSERT_EQ(s.human->HumanInUse.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s.human->HumanInUse[i], s.people[i].unit);
    EXPECT_TRUE(s.people[i].obj().activeSelf());
  }
}

TEST(HumanManager, DestinationIsInTheWidenedMoneyAreaAtGroundHeight) {
  CrowdScene s({.pedestrians = 30, .startPoints = 3});
  s.level->HumanGap = {0.f, 0.f};
  s.awake();
  // Draws of the first send: gap, start index 2, x at its lowest, z at its highest, pace.
  s.ts.scene.random().script({0, 2, -100, 100, 0.75});
  s.human->StartHumanMovement(s.level);
  s.ts.step(1);
  const Pedestrian& p = s.people[0];
  // Placed on the third start point, yawing towards the destination only.
  EXPECT_NEAR(p.pos().x, 30.f, 1e-4f);
  EXPECT_NEAR(p.unit->transform().eulerAngles().x, 0.f, 1e-3f);
  EXPECT_NEAR(p.unit->transform().eulerAngles().z, 0.f, 1e-3f);
  ASSERT_TRUE(s.ts.runUntil([&] { return !s.humanEvents("arrived", &p).empty(); }, 60));
  // Left.x - 0.5, Left.y + 0.33, Top.z + 0.5 (world positions of the markers).
  EXPECT_NEAR(p.pos().x, -2.5f, 1e-4f);
  EXPECT_NEAR(p.pos().y, 0.33f, 1e-4f);
  EXPECT_NEAR(p.pos().z, 23.5f, 1e-4f);

  // Every later destination lies inside the widened area.
  s.ts.simulate(30);
  for (const Pedestrian& q : s.people) {
    if (s.humanEvents("arrived", &q).empty()) continue;
    EXPECT_GE(q.pos().x, -2.5f);
    EXPECT_LE(q.pos().x, 2.5f);
    EXPECT_GE(q.pos().z, 18.5f);
    EXPECT_LE(q.pos().z, 23.5f);
    EXPECT_NEAR(q.pos().y, 0.33f, 1e-5f);
  }
}

TEST(HumanManager, WithoutStartPointsNobodyIsSent) {
  CrowdScene s({.pedestrians = 2, .startPoints = 0});
  s.level->HumanGap = {0.f, 0.f};
  s.awake();
  s.human->StartHumanMovement(s.level);
  s.ts.step(10);
  EXPECT_TRUE(s.humanEvents("sent").empty());
  EXPECT_TRUE(s.human->HumanInUse.empty());
  ASSERT_EQ(s.human->InGameHuman.size(), 2u);
  for (const Pedestrian& p : s.people) EXPECT_FALSE(p.obj().activeSelf());
  // Only the gaps are drawn: one per frame.
  EXPECT_EQ(s.ts.scene.random().draws(), 11u);
  s.human->ForceRemoveHumans();
  s.ts.step(10);
  EXPECT_EQ(s.ts.scene.random().draws(), 11u);  // the sending routine is stopped
}

TEST(HumanManager, ForceRemoveWithNobodyOnTheMapOnlyStopsSending) {
  CrowdScene s({.pedestrians = 2});
  s.level->HumanGap = {1.f, 1.f};
  s.awake();
  s.human->StartHumanMovement(s.level);
  s.ts.simulate(0.5);
  s.human->ForceRemoveHumans();
  s.ts.simulate(5);
  EXPECT_TRUE(s.humanEvents("sent").empty());
  EXPECT_EQ(s.human->InGameHuman.size(), 2u);
}

TEST(HumanManager, ForceRemoveMakesEveryoneLeaveAndReturnInTurn) {
  CrowdScene s({.pedestrians = 3});
  s.level->HumanGap = {0.f, 0.f};
  s.awake();
  s.human->StartHumanMovement(s.level);
  s.ts.step(2);  // two on the map
  s.human->ForceRemoveHumans();
  EXPECT_EQ(s.human->HumanInUse.size(), 2u);  // they report back later
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(s.people[i].stars->plays(), 1);
    EXPECT_FALSE(s.people[i].col->enabled());
  }
  s.ts.simulate(1.2);
  EXPECT_EQ(s.human->HumanInUse.size(), 2u);
  // 0.35 s and 0.9 s, each rounded up to whole frames of 0.125 s: 1.375 s after the removal.
  s.ts.simulate(0.1);
  EXPECT_TRUE(s.human->HumanInUse.empty());
  ASSERT_EQ(s.human->InGameHuman.size(), 3u);
  EXPECT_EQ(s.human->InGameHuman[0], s.people[2].unit);
  EXPECT_EQ(s.human->InGameHuman[1], s.people[0].unit);
  EXPECT_EQ(s.human->InGameHuman[2], s.people[1].unit);
  for (const Pedestrian& p : s.people) EXPECT_FALSE(p.obj().activeSelf());
  EXPECT_EQ(s.humanEvents("left").size(), 2u);
}

TEST(HumanManager, StartWithoutALevelLeavesTheRunningSendsOnTheirLevel) {
  CrowdScene s({.pedestrians = 3});
  s.level->HumanGap = {0.25f, 0.25f};
  s.awake();
  s.human->StartHumanMovement(s.level);
  s.ts.simulate(0.25);
  ASSERT_EQ(s.humanEvents("sent").size(), 1u);
  // A call without a level changes nothing: the routine already waiting keeps reading the
  // level it was started with and sends the rest on its gap.
  s.human->StartHumanMovement(nullptr);
  s.ts.simulate(0.5);
  const auto sent = s.humanEvents("sent");
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_DOUBLE_EQ(CrowdScene::number(sent[2], "t") - CrowdScene::number(sent[1], "t"), 0.25);
}

TEST(HumanManager, StartWithoutALevelSendsNobody) {
  CrowdScene s({.pedestrians = 2});
  s.awake();
  s.human->StartHumanMovement(nullptr);
  s.ts.simulate(5);
  EXPECT_TRUE(s.humanEvents("sent").empty());
  EXPECT_EQ(s.ts.scene.random().draws(), 0u);
}

TEST(HumanManager, ReportBackOfAPedestrianNotOnTheMapChangesNothing) {
  CrowdScene s({.pedestrians = 2});
  s.awake();
  s.human->ReportHumanBack(s.people[0].unit);
  s.human->ReportHumanBack(nullptr);
  ASSERT_EQ(s.human->InGameHuman.size(), 2u);
  EXPECT_EQ(s.human->InGameHuman[0], s.people[0].unit);
  EXPECT_EQ(s.human->InGameHuman[1], s.people[1].unit);
}

}  // namespace
