#include "game/flow/Root.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

Root* Root::ins = nullptr;
void Root::describe(eng::Describe& d) {}
void Root::awake() {}
void Root::onDestroy() {}

}  // namespace game
