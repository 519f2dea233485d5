// The anger mark over a pedestrian: shown while it is out and unpaid, gone once it has caught
// its sixth note, and gone with the pedestrian.
#include <gtest/gtest.h>

#include <vector>

#include "game/pedestrians/AngerMark.h"
#include "game/pedestrians/HumanManager.h"
#include "tests/game/pedestrians/CrowdScene.h"

namespace {

using test::CrowdScene;
using test::Pedestrian;

TEST(AngerMark, ShowsOverAnUnpaidPedestrianUntilItsSixthNote) {
  CrowdScene s;
  const Pedestrian& p = s.people[0];
  eng::GameObject& mark = s.ts.make("Anger", &p.obj());
  mark.transform().setLocalPosition({0.f, 4.f, 0.f});
  auto& am = p.obj().addComponent<game::AngerMark>();
  am.unit = p.unit;
  am.mark = &mark;
  s.awake();
  s.ts.step(1);
  EXPECT_FALSE(mark.activeInHierarchy()) << "in the pool";

  s.starts[0]->transform().setPosition({0, 0.33f, 20});
  s.level->HumanGap = {0.f, 0.f};
  s.ts.scene.random().script({0, 0, 0.f, 20.f, 1.f});
  s.human->StartHumanMovement(s.level);
  s.level->HumanGap = {1000.f, 1000.f};
  s.ts.step(2);
  const std::vector<std::pair<int, bool>> rows = {
      {0, true}, {1, true}, {5, true}, {6, false}};  // notes caught -> mark shown
  int caught = 0;
  for (const auto& [notes, shown] : rows) {
    SCOPED_TRACE(notes);
    while (caught < notes) {
      s.touch(p);
      ++caught;
    }
    s.ts.step(1);
    EXPECT_EQ(p.unit->moneyCollected(), notes);
    EXPECT_EQ(mark.activeInHierarchy(), shown);
  }
}

}  // namespace
