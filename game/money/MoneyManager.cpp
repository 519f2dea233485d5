/*
 * Recycles money items between a ready list and an in-use list. After a lap, items leave the front
 * of the ready list, are activated and dropped at random spots between the markers; each item
 * later hands itself back through the overload that takes a unit.
 */
#include "game/money/MoneyManager.h"

#include <algorithm>

#include "engine/core/Random.h"
#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/audio/AudioManager.h"
#include "game/flow/Root.h"
#include "game/money/MoneyUnit.h"

namespace game {

namespace {
constexpr int kItemsPerLap = 12;
constexpr float kSpawnHeight = 5.f;
constexpr float kMarginLeft = 0.5f;
constexpr float kMarginRight = 0.5f;
constexpr float kMarginNear = 0.75f;
constexpr float kMarginFar = 0.5f;
}  // namespace

void MoneyManager::MoneyCollected() {
  if (root && root->audioM) root->audioM->playAudio("Money", 1.f, false);
  // Without the area's markers there is nowhere to drop the money.
  if (!Left || !Right || !Top || !Bottum) return;
  eng::Random& rnd = random();
  // An empty pool ends the rain early: with 7 ready items, 7 fall instead of 12.
  for (int i = 0; i < kItemsPerLap && !InGameMoney.empty(); ++i) {
    MoneyUnit* item = InGameMoney.front();
    MoneyInUse.push_back(item);
    InGameMoney.erase(InGameMoney.begin());
    item->gameObject().setActive(true);
    // The margins widen the area outwards: with Left at x = -2 and Right at x = 2, x is drawn from
    // -2.5 to 2.5.
    const float x = rnd.range(Left->position().x - kMarginLeft, Right->position().x + kMarginRight);
    // The height is relative to where the item was last, not to the markers.
    const float y = item->transform().position().y + kSpawnHeight;
    const float z = rnd.range(Bottum->position().z - kMarginNear, Top->position().z + kMarginFar);
    item->SpawnHere(eng::Vec3(x, y, z));
  }
}

void MoneyManager::MoneyCollected(MoneyUnit* unit) {
  auto it = std::find(MoneyInUse.begin(), MoneyInUse.end(), unit);
  if (it != MoneyInUse.end()) MoneyInUse.erase(it);
  // Returned items join the back, so the one that has been ready longest is used next.
  InGameMoney.push_back(unit);
}

void MoneyManager::RemoveMoney() {
  // The items stay listed until their return routines end, so the list does not change while
  // it is walked; the index loop keeps that safe even so.
  for (std::size_t i = 0; i < MoneyInUse.size(); ++i)
    if (MoneyInUse[i]) MoneyInUse[i]->MoneyRemoveInstant();
}

void MoneyManager::describe(eng::Describe& d) {
  d.field("root", root);
  d.field("InGameMoney", InGameMoney);
  d.field("MoneyInUse", MoneyInUse);
  d.field("Left", Left);
  d.field("Right", Right);
  d.field("Top", Top);
  d.field("Bottum", Bottum);
  d.method("MoneyCollected", static_cast<void (MoneyManager::*)()>(&MoneyManager::MoneyCollected));
  d.method("RemoveMoney", &MoneyManager::RemoveMoney);
}

}  // namespace game
