#include "game/runs/CarUnit.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

void CarUnit::ShootCar(const std::vector<eng::Transform*>& p, Level* c) {}
void CarUnit::DisappeatUnit() {}
void CarUnit::BlastItUp() {}
void CarUnit::SelfHit(eng::Vec3 point) {}
void CarUnit::ResetCarAfterHit() {}
void CarUnit::describe(eng::Describe& d) {}
eng::Routine CarUnit::PointSystemIe() { co_return; }
eng::Routine CarUnit::BlastItUpIe() { co_return; }

}  // namespace game
