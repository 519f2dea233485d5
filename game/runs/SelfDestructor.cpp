#include "game/runs/SelfDestructor.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

void SelfDestructor::describe(eng::Describe& d) {}
void SelfDestructor::onTriggerEnter(eng::Collider& other) {}

}  // namespace game
