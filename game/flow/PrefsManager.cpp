#include "game/flow/PrefsManager.h"

#include "engine/platform/Prefs.h"
#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

void PrefsManager::SavePrefs(std::string_view prefName, int value) {}
void PrefsManager::SavePrefs(std::string_view prefName, std::string_view value) {}
int PrefsManager::GetPref(std::string_view prefName) { return 0; }
void PrefsManager::DeleteAllPrefs() {}
eng::Prefs& PrefsManager::store() {
  static eng::Prefs memory;
  return memory;
}
void PrefsManager::describe(eng::Describe& d) {}
void PrefsManager::awake() {}

}  // namespace game
