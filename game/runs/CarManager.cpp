/*
 * Runs the fleet as a cycle between three pools. A send takes the front of InGameAvailable into
 * InUse; the runner then reports back by itself, either with a finished lap, which puts it at the
 * end of the ready queue, or with a crash, which parks it in Damaged until ReadyAllCars(). Laps
 * and crashes also move speedMultiplayer, which runners read at the start of a leg, so a change
 * reaches those already travelling from their next leg on.
 */
#include "game/runs/CarManager.h"

#include <algorithm>

#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/audio/AudioManager.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Root.h"
#include "game/hud/CarDisplaySystem.h"
#include "game/hud/NotificationMessageParent.h"
#include "game/money/MoneyManager.h"
#include "game/runs/CarUnit.h"

namespace game {

namespace {
constexpr float kLapStep = 0.00025f;
constexpr float kCrashStep = 0.075f;
constexpr float kFastest = 0.6f;

// Removes the first match and leaves the list alone when the slot is not in it.
void removeFirst(std::vector<CarUnit*>& list, CarUnit* u) {
  auto it = std::find(list.begin(), list.end(), u);
  if (it != list.end()) list.erase(it);
}
}  // namespace

AudioManager* CarManager::audio() const {
  return root ? root->audioM : nullptr;
}

void CarManager::ShootCar() {
  AudioManager* a = audio();
  if (InGameAvailable.empty()) {
    if (a) a->playAudio("Push", 1.f, false);
    return;
  }
  // A run needs a route: the departure heading comes from its last point.
  Level* routeLevel = lvl ? lvl->current : nullptr;
  if (!routeLevel || routeLevel->points.empty()) return;

  if (a) a->playAudio("CarKey", 1.f, false);
  CarUnit* u = InGameAvailable.front();
  if (display) display->CarOutForCash(u->colorName);
  InUse.push_back(u);
  u->gameObject().setActive(true);
  scene().trace().event("send", {{"car", u->colorName},
                                 {"level", lvl->levelToBeLoaded()},
                                 {"points", routeLevel->points.size()}});
  // The slot keeps a reference to this list, so it gets the level's own points and not a local
  // copy.
  u->ShootCar(routeLevel->points, current);
  InGameAvailable.erase(InGameAvailable.begin());
}

void CarManager::ReportCarLapDone(CarUnit* u) {
  if (money) money->MoneyCollected();
  if (NotiMoneyDispensed) NotiMoneyDispensed->ShowMessage();
  // The test comes before the subtraction, so the last step may end just under 0.6. From 1 it
  // takes about 1600 laps without a crash to get there.
  if (speedMultiplayer > kFastest) speedMultiplayer -= kLapStep;
  scene().trace().event("lap", {{"car", u->colorName}, {"multiplier", speedMultiplayer}});
  if (display) display->CarAvailableAgain(u->colorName);
  removeFirst(InUse, u);
  InGameAvailable.push_back(u);
  // This call comes from the last statement of the runner's own route routine, so no travel step
  // follows the hiding.
  u->DisappeatUnit();
}

void CarManager::CarHit(CarUnit* u) {
  // A crash at 0.95 gives 1.025; at that value further crashes add nothing.
  if (speedMultiplayer < 1.f) speedMultiplayer += kCrashStep;
  if (display) display->CarGotHit(u->colorName);
  removeFirst(InUse, u);
  Damaged.push_back(u);
  u->BlastItUp();
}

void CarManager::ReadyAllCars() {
  speedMultiplayer = 1.f;
  // The reset comes before the slot joins the ready queue, because it may still have to end a
  // running wreck.
  for (CarUnit* u : Damaged) {
    u->ResetCarAfterHit();
    InGameAvailable.push_back(u);
    if (display) display->CarAvailableAgain(u->colorName);
  }
  Damaged.clear();
}

void CarManager::LoadLevel(Level* l) {
  current = l;
}

void CarManager::describe(eng::Describe& d) {
  d.field("root", root);
  d.field("lvl", lvl);
  d.field("display", display);
  d.field("money", money);
  d.field("NotiMoneyCollected", NotiMoneyCollected);
  d.field("NotiMoneyDispensed", NotiMoneyDispensed);
  d.field("InGameAvailable", InGameAvailable);
  d.field("InUse", InUse);
  d.field("Damaged", Damaged);
  d.field("CarMoveingTime", CarMoveingTime);
  d.field("HumanMoveingTime", HumanMoveingTime);
  d.field("BikeMoveingTime", BikeMoveingTime);
  d.field("speedMultiplayer", speedMultiplayer);
  d.field("current", current);
  d.method("ShootCar", &CarManager::ShootCar);
  d.method("ReadyAllCars", &CarManager::ReadyAllCars);
}

}  // namespace game
