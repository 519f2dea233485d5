/*
 * Keeps game progress in a key-value store: awake() caches the saved level index, and every later
 * write or wipe goes through store(), is saved at once and leaves a "prefs" trace event.
 */
#include "game/flow/PrefsManager.h"

#include "engine/platform/Platform.h"
#include "engine/scene/Describe.h"
#include "engine/scene/Scene.h"

namespace game {

namespace {
constexpr std::string_view kLevelKey = "Level";
}

// The platform is asked on each call. memory_ belongs to this component, so values kept there are
// gone when it is destroyed.
eng::Prefs& PrefsManager::store() {
  if (eng::Platform* p = scene().platform()) return p->prefs();
  return memory_;
}

void PrefsManager::awake() {
  eng::Prefs& s = store();
  // The level is only ever stored as an integer: anything else there is as good as corrupt.
  s.expectInt(kLevelKey);
  CurrentLevel = s.hasKey(kLevelKey) ? s.getInt(kLevelKey, 0) : 0;
}

// CurrentLevel keeps the value read in awake(), even when prefName is "Level"; read fresh progress
// through GetPref.
void PrefsManager::SavePrefs(std::string_view prefName, int value) {
  eng::Prefs& s = store();
  s.setInt(prefName, value);
  s.save();
  scene().trace().event("prefs", {{"op", "save"}, {"key", prefName}, {"value", value}});
}

void PrefsManager::SavePrefs(std::string_view prefName, std::string_view value) {
  eng::Prefs& s = store();
  s.setString(prefName, value);
  s.save();
  scene().trace().event("prefs", {{"op", "save"}, {"key", prefName}, {"value", value}});
}

int PrefsManager::GetPref(std::string_view prefName) {
  return store().getInt(prefName, 0);
}

void PrefsManager::DeleteAllPrefs() {
  CurrentLevel = 0;
  eng::Prefs& s = store();
  s.deleteAll();
  s.save();
  scene().trace().event("prefs", {{"op", "deleteAll"}});
}

void PrefsManager::describe(eng::Describe& d) {
  d.field("CurrentLevel", CurrentLevel);
  d.method("DeleteAllPrefs", &PrefsManager::DeleteAllPrefs);
}

}  // namespace game
