#include "game/input/PushButton.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

void PushButton::ButtonPushed() {}
void PushButton::PushButtonReleased() {}
void PushButton::TakeInput() {}
void PushButton::NotTakeInput() {}
void PushButton::describe(eng::Describe& d) {}

}  // namespace game
