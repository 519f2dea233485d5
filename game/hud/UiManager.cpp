#include "game/hud/UiManager.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

void UiManager::PlayButton() {}
void UiManager::RestartLevel() {}
void UiManager::ShootCar() {}
void UiManager::LoadChangeLevel() {}
void UiManager::RateUs() {}
void UiManager::describe(eng::Describe& d) {}

}  // namespace game
