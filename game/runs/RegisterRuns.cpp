/*
 * Adds the run and money component types to the engine's registry, which then knows them by name.
 */
#include "game/runs/RegisterRuns.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/money/MoneyManager.h"
#include "game/money/MoneyUnit.h"
#include "game/runs/CarManager.h"
#include "game/runs/CarUnit.h"
#include "game/runs/SelfDestructor.h"
#include "game/runs/Unit.h"

namespace game {

void registerRunsComponents() {
  auto& r = eng::ComponentRegistry::instance();
  // The types are added together, so finding the first one means that the whole set is present.
  if (r.has("CarManager")) return;
  r.add<CarManager>("CarManager");
  r.add<CarUnit>("CarUnit");
  r.add<Unit>("Unit");
  r.add<SelfDestructor>("SelfDestructor");
  r.add<MoneyManager>("MoneyManager");
  r.add<MoneyUnit>("MoneyUnit");
}

}  // namespace game
