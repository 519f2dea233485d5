#include "game/runs/Unit.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

void Unit::ShootCar() {}
void Unit::MoneyCollected() {}
void Unit::LapDone() {}
void Unit::BlastItUp() {}
void Unit::SelfHit(eng::Vec3 point) {}
void Unit::PlayerHitSelf() {}
void Unit::describe(eng::Describe& d) {}
void Unit::awake() {}
void Unit::onCollisionEnter(const eng::Collision& c) {}
void Unit::onTriggerEnter(eng::Collider& other) {}

}  // namespace game
