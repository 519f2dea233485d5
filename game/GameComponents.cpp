/*
 * Registers the engine's components before the four game groups, so a caller that has registered
 * the engine itself repeats that step.
 */
#include "game/GameComponents.h"

#include "engine/load/EngineComponents.h"
#include "game/flow/RegisterFlow.h"
#include "game/hud/RegisterHud.h"
#include "game/runs/RegisterRuns.h"
#include "game/traffic/RegisterTraffic.h"

namespace game {

void registerGameComponents() {
  eng::registerEngineComponents();
  registerFlowComponents();
  registerRunsComponents();
  registerTrafficComponents();
  registerHudComponents();
}

}  // namespace game
