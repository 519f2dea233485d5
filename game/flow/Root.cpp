/*
 * Publishes the service root through the static ins and exposes its manager references by name;
 * creation also asks the platform to keep the screen awake.
 */
#include "game/flow/Root.h"

#include "engine/platform/Platform.h"
#include "engine/scene/Describe.h"
#include "engine/scene/Scene.h"
#include "game/audio/AudioManager.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/PrefsManager.h"
#include "game/hud/UiElements.h"
#include "game/hud/UiManager.h"
#include "game/money/MoneyManager.h"
#include "game/pedestrians/HumanManager.h"
#include "game/runs/CarManager.h"
#include "game/traffic/TraficManager.h"
#include "game/tween/TransformAnimations.h"

namespace game {

Root* Root::ins = nullptr;

void Root::describe(eng::Describe& d) {
  d.field("manager", manager);
  d.field("lvl", lvl);
  d.field("car", car);
  d.field("ui", ui);
  d.field("uiEle", uiEle);
  d.field("audioM", audioM);
  d.field("trafic", trafic);
  d.field("money", money);
  d.field("human", human);
  d.field("Tanim", Tanim);
  d.field("prefs", prefs);
}

void Root::awake() {
  if (eng::Platform* p = scene().platform()) p->keepScreenAwake(true);
  ins = this;
}

void Root::onDestroy() {
  // Only the root that ins points to may clear it: if a second root has been created since,
  // destroying the first must leave the newer pointer in place.
  if (ins == this) ins = nullptr;
}

}  // namespace game
