/*
 * Ties the usage reporter to the component's life cycle: creation starts its initialisation,
 * enabling restarts one that was cut short, and a resume from pause reports an activation.
 */
#include "game/flow/Analytics.h"

#include "engine/platform/Platform.h"
#include "engine/scene/Describe.h"
#include "engine/scene/Scene.h"

namespace game {

void Analytics::awake() {
  if (eng::Platform* p = scene().platform())
    if (p->platform() == eng::RuntimePlatform::IPhonePlayer) p->setTargetFrameRate(60);
  reporter_.initialize(*this, [this] { reportIfReady(); });
}

void Analytics::onEnable() {
  // An initialisation cut short by a deactivation starts again.
  if (routineCount() == 0) reporter_.resume(*this);
}

void Analytics::onApplicationPause(bool paused) {
  // A resume that comes before initialisation is dropped here; the ready callback then makes the
  // first report.
  if (!paused) reportIfReady();
}

void Analytics::reportIfReady() {
  if (reporter_.isInitialized()) reporter_.activateApp();
}

void Analytics::describe(eng::Describe&) {}

}  // namespace game
