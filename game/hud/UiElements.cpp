#include "game/hud/UiElements.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

void UiElements::describe(eng::Describe& d) {}

}  // namespace game
