/*
 * Ties component type names, as strings, to their C++ classes in the engine's single component
 * registry. Besides the HUD's own types it covers the push button, its look and the touch sensor
 * from the input folder, and the anger mark from the pedestrians folder. A new component of this
 * group needs both its header included above and its own line in the function.
 */
#include "game/hud/RegisterHud.h"

#include "engine/scene/ComponentRegistry.h"
#include "game/hud/AngerMeter.h"
#include "game/hud/CarDisplaySystem.h"
#include "game/hud/Clock.h"
#include "game/hud/CrossingWarning.h"
#include "game/hud/FadeWith.h"
#include "game/hud/FirstLevelCoach.h"
#include "game/hud/HudStatus.h"
#include "game/hud/LevelTally.h"
#include "game/hud/LightSystem.h"
#include "game/hud/MeterPulse.h"
#include "game/hud/MuteLook.h"
#include "game/hud/NotificationMessage.h"
#include "game/hud/NotificationMessageParent.h"
#include "game/hud/PopupAnchor.h"
#include "game/hud/RadarFeed.h"
#include "game/hud/TraficDisplaySystem.h"
#include "game/hud/UiEffects.h"
#include "game/hud/UiElements.h"
#include "game/hud/UiManager.h"
#include "game/input/PushButton.h"
#include "game/input/PushButtonLook.h"
#include "game/input/TouchSensor.h"
#include "game/pedestrians/AngerMark.h"

namespace game {

void registerHudComponents() {
  // Keep the reference: the entries must land in the shared registry, not in a local copy.
  auto& r = eng::ComponentRegistry::instance();
  // Each string repeats its class name exactly, so renaming a class means deciding whether its key
  // changes too.
  r.add<UiManager>("UiManager");
  r.add<UiElements>("UiElements");
  r.add<UiEffects>("UiEffects");
  r.add<AngerMeter>("AngerMeter");
  r.add<MeterPulse>("MeterPulse");
  r.add<Clock>("Clock");
  r.add<CarDisplaySystem>("CarDisplaySystem");
  r.add<NotificationMessageParent>("NotificationMessageParent");
  r.add<NotificationMessage>("NotificationMessage");
  r.add<LightSystem>("LightSystem");
  r.add<TraficDisplaySystem>("TraficDisplaySystem");
  r.add<RadarFeed>("RadarFeed");
  r.add<PushButton>("PushButton");
  r.add<TouchSensor>("TouchSensor");
  // The player's eye: what is always shown, what teaches and what marks the world.
  r.add<HudStatus>("HudStatus");
  r.add<FirstLevelCoach>("FirstLevelCoach");
  r.add<LevelTally>("LevelTally");
  r.add<CrossingWarning>("CrossingWarning");
  r.add<MuteLook>("MuteLook");
  r.add<FadeWith>("FadeWith");
  r.add<PopupAnchor>("PopupAnchor");
  r.add<PushButtonLook>("PushButtonLook");
  r.add<AngerMark>("AngerMark");
}

}  // namespace game
