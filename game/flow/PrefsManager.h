#pragma once
#include <string_view>

#include "engine/scene/Component.h"

namespace eng {
class Prefs;
}

namespace game {

/// The progress store: reads the reached level at creation and offers small operations on the
/// platform's preferences store.
class PrefsManager : public eng::ComponentT<PrefsManager> {
 public:
  int CurrentLevel = 0;

  void SavePrefs(std::string_view prefName, int value);
  void SavePrefs(std::string_view prefName, std::string_view value);
  int GetPref(std::string_view prefName);
  void DeleteAllPrefs();

  /// The platform's preferences store (an in-memory one when the scene has no platform).
  eng::Prefs& store();

  void describe(eng::Describe& d) override;
  void awake() override;
};

}  // namespace game
