#include "game/flow/Analytics.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

void Analytics::awake() {}
void Analytics::onApplicationPause(bool paused) {}
void Analytics::describe(eng::Describe& d) {}
void Analytics::reportIfReady() {}

}  // namespace game
