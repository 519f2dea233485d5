#pragma once
#include <string_view>

#include "engine/platform/Prefs.h"
#include "engine/scene/Component.h"

namespace game {

/// The progress store: reads the reached level at creation and offers small operations on the
/// platform's preferences store. The only persisted state is the key "Level", the index of the
/// next level to play (absent means 0).
class PrefsManager : public eng::ComponentT<PrefsManager> {
 public:
  /// The saved level index as read at creation; 0 after the progress is reset.
  int CurrentLevel = 0;

  /// Stores an integer and saves the store at once.
  void SavePrefs(std::string_view prefName, int value);
  /// Stores a string and saves the store at once.
  void SavePrefs(std::string_view prefName, std::string_view value);
  /// The integer under prefName, or 0 when absent.
  int GetPref(std::string_view prefName);
  /// CurrentLevel 0 and every key deleted; the emptied store is saved at once, so a sudden end
  /// of the app cannot bring the old progress back.
  void DeleteAllPrefs();

  /// The platform's preferences store (an in-memory one when the scene has no platform).
  eng::Prefs& store();

  void describe(eng::Describe& d) override;
  void awake() override;

 private:
  eng::Prefs memory_;
};

}  // namespace game
