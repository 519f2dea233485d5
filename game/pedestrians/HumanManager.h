#pragma once
#include <vector>

#include "engine/scene/Component.h"

namespace eng {
class Transform;
}

namespace game {

class Root;
class HumanUnit;
class Level;

/// Sends pooled pedestrians into the money-rain area during a level.
///
/// Pool: each pedestrian is in exactly one of the two lists; it is in HumanInUse and active
/// from the step that sends it until it reports back. Pedestrians are sent from the front of
/// InGameHuman and come back to its end, so they take turns.
class HumanManager : public eng::ComponentT<HumanManager> {
 public:
  /// Scene-authored; gives the level manager, the money-rain area, audio and tweens.
  Root* root = nullptr;
  /// Free pedestrians, inactive; scene-authored with every pedestrian of the scene.
  std::vector<HumanUnit*> InGameHuman;
  /// Pedestrians on the map; starts empty.
  std::vector<HumanUnit*> HumanInUse;
  /// Scene-authored start points; a send step picks one at random. None: nobody is sent.
  std::vector<eng::Transform*> HumanStartPoints;

  /// Keeps `l` (for its HumanGap) and starts the sending routine "SendHumansIe"; a sending
  /// routine already running is not stopped. Null `l` changes nothing (the running routine
  /// keeps its level).
  void StartHumanMovement(Level* l);
  /// Stops "SendHumansIe" and makes every pedestrian on the map leave at once, in list order.
  /// They report back (and leave HumanInUse) 1.25 s later.
  void ForceRemoveHumans();
  /// Moves `h` from HumanInUse to the end of InGameHuman and deactivates it. A pedestrian
  /// that is not on the map is left alone, so a pedestrian is never listed twice.
  void ReportHumanBack(HumanUnit* h);
  /// One protester's anger: LevelManager::ReportAnger().
  void ReportAnger();
  /// One pedestrian's satisfaction: LevelManager::ReportSatisfaction().
  void ReportSatisfaction();

  void describe(eng::Describe& d) override;

 private:
  eng::Routine SendHumansIe();
  void sendOne();
  Level* current = nullptr;
};

}  // namespace game
