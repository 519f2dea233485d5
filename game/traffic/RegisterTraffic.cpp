/*
 * Pairs seven traffic and pedestrian component classes with text names in the engine's single
 * component registry, each name spelled exactly like its class, so a class renamed in code needs
 * its string considered separately.
 */
#include "game/traffic/RegisterTraffic.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/pedestrians/HumanManager.h"
#include "game/pedestrians/HumanStride.h"
#include "game/pedestrians/HumanUnit.h"
#include "game/traffic/CopCar.h"
#include "game/traffic/TaxiCar.h"
#include "game/traffic/TraficManager.h"
#include "game/traffic/TrainUnit.h"

namespace game {

void registerTrafficComponents() {
  eng::ComponentRegistry& r = eng::ComponentRegistry::instance();
  r.add<TraficManager>("TraficManager");
  r.add<CopCar>("CopCar");
  r.add<TaxiCar>("TaxiCar");
  r.add<TrainUnit>("TrainUnit");
  r.add<HumanManager>("HumanManager");
  r.add<HumanUnit>("HumanUnit");
  r.add<HumanStride>("HumanStride");
}

}  // namespace game
