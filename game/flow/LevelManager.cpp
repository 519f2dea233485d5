#include "game/flow/LevelManager.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

void LevelManager::resetLevelPostion() {}
void LevelManager::LoadLevel() {}
void LevelManager::ReportAnger() {}
void LevelManager::ReportSatisfaction() {}
void LevelManager::LevelTimeComplted() {}
void LevelManager::LoadNextLevel() {}
void LevelManager::describe(eng::Describe& d) {}
void LevelManager::start() {}
eng::Routine LevelManager::LoadNextLevelIE() { co_return; }

}  // namespace game
