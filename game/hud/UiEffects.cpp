#include "game/hud/UiEffects.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

void UiEffects::StartButtonPressed() {}
void UiEffects::LevelChanged() {}
void UiEffects::NextLevelPressed() {}
void UiEffects::LevelFail() {}
void UiEffects::ReloadLevel() {}
void UiEffects::AllLevelComplete() {}
void UiEffects::RemoveLevelComplete() {}
void UiEffects::describe(eng::Describe& d) {}

}  // namespace game
