/*
 * Fills the component registry with the game-flow components and the tween and audio ones, each
 * under a string equal to its class name.
 */
#include "game/flow/RegisterFlow.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/audio/AudioManager.h"
#include "game/flow/Analytics.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/flow/PrefsManager.h"
#include "game/flow/Root.h"
#include "game/tween/TransformAnimations.h"

namespace game {

void registerFlowComponents() {
  auto& r = eng::ComponentRegistry::instance();
  // The name is a separate string, so renaming a class does not change what it is registered
  // under.
  r.add<Root>("Root");
  r.add<Gamemanager>("Gamemanager");
  r.add<Level>("Level");
  r.add<LevelManager>("LevelManager");
  r.add<PrefsManager>("PrefsManager");
  r.add<Analytics>("Analytics");
  r.add<TransformAnimations>("TransformAnimations");
  r.add<AudioManager>("AudioManager");
}

}  // namespace game
