#include "game/hud/NotificationMessage.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

void NotificationMessage::ShowMessage() {}
void NotificationMessage::describe(eng::Describe& d) {}
void NotificationMessage::awake() {}
eng::Routine NotificationMessage::ResetThingIE() { co_return; }

}  // namespace game
