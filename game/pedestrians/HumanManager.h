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
class HumanManager : public eng::ComponentT<HumanManager> {
 public:
  Root* root = nullptr;
  std::vector<HumanUnit*> InGameHuman;
  std::vector<HumanUnit*> HumanInUse;
  std::vector<eng::Transform*> HumanStartPoints;

  void StartHumanMovement(Level* l);
  void ForceRemoveHumans();
  void ReportHumanBack(HumanUnit* h);
  void ReportAnger();
  void ReportSatisfaction();

  void describe(eng::Describe& d) override;

 private:
  eng::Routine SendHumansIe();
  Level* current = nullptr;
};

}  // namespace game
