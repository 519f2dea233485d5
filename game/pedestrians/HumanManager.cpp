#include "game/pedestrians/HumanManager.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/scene/Describe.h"
#include "engine/scene/Scene.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Root.h"
#include "game/money/MoneyManager.h"
#include "game/pedestrians/HumanUnit.h"

namespace game {

void HumanManager::describe(eng::Describe& d) {
  d.field("root", root);
  d.field("InGameHuman", InGameHuman);
  d.field("HumanInUse", HumanInUse);
  d.field("HumanStartPoints", HumanStartPoints);
  d.method("ForceRemoveHumans", &HumanManager::ForceRemoveHumans);
  d.method("ReportAnger", &HumanManager::ReportAnger);
  d.method("ReportSatisfaction", &HumanManager::ReportSatisfaction);
}

void HumanManager::StartHumanMovement(Level* l) {
  // Without a level nothing changes: a sending routine already running keeps its level.
  if (!l) return;
  current = l;
  startRoutine("SendHumansIe", SendHumansIe());
}

void HumanManager::ForceRemoveHumans() {
  stopRoutine("SendHumansIe");
  // forceRemove() leaves the list as it is: pedestrians report back from a later frame.
  for (std::size_t i = 0; i < HumanInUse.size(); ++i)
    if (HumanInUse[i]) HumanInUse[i]->forceRemove();
}

void HumanManager::ReportHumanBack(HumanUnit* h) {
  auto it = std::find(HumanInUse.begin(), HumanInUse.end(), h);
  if (!h || it == HumanInUse.end()) return;
  HumanInUse.erase(it);
  InGameHuman.push_back(h);
  scene().trace().event("human", {{"what", "left"}, {"name", h->gameObject().name()}});
  h->gameObject().setActive(false);
}

void HumanManager::ReportAnger() {
  if (root && root->lvl) root->lvl->ReportAnger();
}

void HumanManager::ReportSatisfaction() {
  if (root && root->lvl) root->lvl->ReportSatisfaction();
}

eng::Routine HumanManager::SendHumansIe() {
  for (;;) {
    co_await eng::wait(scene().random().range(current->HumanGap.x, current->HumanGap.y));
    sendOne();
  }
}

void HumanManager::sendOne() {
  if (InGameHuman.empty()) return;
  // Without a start point or a money-rain area there is nowhere to walk from or to: the step
  // is skipped and every pedestrian stays free.
  if (HumanStartPoints.empty()) return;
  const MoneyManager* money = root ? root->money : nullptr;
  if (!money || !money->Left || !money->Right || !money->Top || !money->Bottum) return;

  HumanUnit* h = InGameHuman.front();
  HumanInUse.push_back(h);
  InGameHuman.erase(InGameHuman.begin());
  h->gameObject().setActive(true);

  eng::Random& rnd = scene().random();
  const int i = rnd.range(0, static_cast<int>(HumanStartPoints.size()));
  eng::Transform* start = HumanStartPoints[static_cast<std::size_t>(i)];
  const eng::Vec3 left = money->Left->position();
  const float x = rnd.range(left.x - 0.5f, money->Right->position().x + 0.5f);
  const float z = rnd.range(money->Bottum->position().z - 0.5f, money->Top->position().z + 0.5f);
  scene().trace().event("human", {{"what", "sent"}, {"name", h->gameObject().name()}});
  h->StartHumanMovement(start, eng::Vec3(x, left.y + 0.33f, z));
}

}  // namespace game
