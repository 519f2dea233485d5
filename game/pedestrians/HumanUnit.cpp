#include "game/pedestrians/HumanUnit.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

void HumanUnit::StartHumanMovement(eng::Transform* startPoint, eng::Vec3 finalPos) {}
void HumanUnit::forceRemove() {}
void HumanUnit::describe(eng::Describe& d) {}
void HumanUnit::awake() {}
void HumanUnit::onCollisionEnter(const eng::Collision& c) {}
eng::Routine HumanUnit::MovePlayerIe(eng::Vec3 finalPos) { co_return; }
eng::Routine HumanUnit::CreateMovementEffectIe() { co_return; }
eng::Routine HumanUnit::CallHumanBackIe() { co_return; }

}  // namespace game
