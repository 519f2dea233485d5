#include "game/hud/NotificationMessageParent.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

void NotificationMessageParent::ShowMessage() {}
void NotificationMessageParent::AddMeAgain(NotificationMessage* mm) {}
void NotificationMessageParent::describe(eng::Describe& d) {}

}  // namespace game
