/*
 * Checks the game's object pools for broken bookkeeping: null entries, an item listed twice, or a
 * total that differs from the one recorded earlier. soundLists judges the lists of one pool, and
 * the `pool` helper compares the total it is given with counts_, which lives on between calls. The
 * first call that finds a root records the totals and later ones compare against them. The result
 * is a description of the first fault found, or an empty string.
 */
#include "app/PoolCheck.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "engine/scene/Scene.h"
#include "game/flow/Root.h"
#include "game/hud/NotificationMessage.h"
#include "game/hud/NotificationMessageParent.h"
#include "game/hud/TraficDisplaySystem.h"
#include "game/money/MoneyManager.h"
#include "game/pedestrians/HumanManager.h"
#include "game/runs/CarManager.h"
#include "game/traffic/TraficManager.h"

namespace app {

namespace {

// Every member of `lists` once across them all; `total` receives how many there are.
template <class T>
const char* soundLists(std::initializer_list<const std::vector<T*>*> lists, std::size_t& total,
                       std::vector<const void*>& seen) {
  seen.clear();
  for (const auto* l : lists)
    for (const T* p : *l) {
      // A fault returns early and leaves `total` untouched, so it has meaning only after a null
      // result.
      if (!p) return "holds a null entry";
      seen.push_back(p);
    }
  // Sorting puts equal addresses side by side: lists {A, B} and {C, A} become A, A, B, C, and the
  // pair shows up. The message check below also relies on this order for its binary search.
  std::sort(seen.begin(), seen.end());
  if (std::adjacent_find(seen.begin(), seen.end()) != seen.end()) return "holds an item twice";
  total = seen.size();
  return nullptr;
}

}  // namespace

std::string PoolCheck::check(eng::Scene& scene) {
  game::Root* root = game::Root::ins;
  if (!root) return {};
  std::vector<const void*> seen;
  std::size_t n = 0;
  std::size_t index = 0;
  std::string fault;
  // A pool is known only by its position in the sequence of calls, so the same pools must be
  // visited in the same order on every check. After the first fault the helper does nothing more,
  // which keeps that fault as the result.
  auto pool = [&](const char* name, const char* bad, std::size_t total) {
    if (!fault.empty()) return;
    // A broken list outranks a changed total.
    if (bad) {
      fault = std::string(name) + " " + bad;
    } else if (counted_ && counts_[index] != total) {
      fault = std::string(name) + " holds " + std::to_string(total) + " items, had " +
              std::to_string(counts_[index]);
    } else {
      counts_[index] = total;
    }
    ++index;
  };
  if (game::CarManager* c = root->car)
    pool("runner slots",
         soundLists<game::CarUnit>({&c->InGameAvailable, &c->InUse, &c->Damaged}, n, seen), n);
  if (game::TraficManager* t = root->trafic) {
    pool("cop cars", soundLists<game::CopCar>({&t->CopsInGame, &t->CopsInUse}, n, seen), n);
    pool("taxis", soundLists<game::TaxiCar>({&t->TaxiInGame, &t->TaxiInUse}, n, seen), n);
    pool("heavy vehicles",
         soundLists<game::TaxiCar>({&t->HeavyVehicleInGame, &t->HeavyVehicleInUse}, n, seen), n);
    pool("trains", soundLists<game::TrainUnit>({&t->TrainInGame, &t->TrainInUse}, n, seen), n);
  }
  if (game::HumanManager* h = root->human)
    pool("pedestrians", soundLists<game::HumanUnit>({&h->InGameHuman, &h->HumanInUse}, n, seen), n);
  if (game::MoneyManager* m = root->money)
    pool("money items", soundLists<game::MoneyUnit>({&m->InGameMoney, &m->MoneyInUse}, n, seen), n);
  // Notifications and radar icons: a free list, and the shown ones (active) outside it.
  for (eng::Component* c : scene.components()) {
    if (auto* parent = dynamic_cast<game::NotificationMessageParent*>(c)) {
      const char* bad = soundLists<game::NotificationMessage>({&parent->messageList}, n, seen);
      // The scan needs `seen` complete and sorted, which holds only when the list was sound.
      if (!bad)
        for (eng::Component* m : scene.components())
          if (auto* msg = dynamic_cast<game::NotificationMessage*>(m);
              msg && msg->parent == parent) {
            // Membership and visibility must disagree: a message in the free list has to be
            // hidden, and one outside it has to be shown. A hidden message outside the list could
            // not be found again through it.
            const bool free =
                std::binary_search(seen.begin(), seen.end(), static_cast<const void*>(msg));
            if (free && msg->gameObject().activeSelf())
              bad = "has a shown message in its free list";
            if (!free && !msg->gameObject().activeSelf()) bad = "lost a hidden message";
          }
      // A fault from an earlier pool is kept and ends the scan.
      if (!fault.empty()) break;
      if (bad) fault = "notifications " + parent->gameObject().name() + " " + bad;
    } else if (auto* radar = dynamic_cast<game::TraficDisplaySystem*>(c)) {
      const char* bad = soundLists<eng::UiRect>({&radar->MovingIcon, &radar->MovingInUse}, n, seen);
      pool("radar icons", bad, n);
    }
  }
  // From here on, totals are compared instead of recorded.
  counted_ = true;
  return fault;
}

}  // namespace app
