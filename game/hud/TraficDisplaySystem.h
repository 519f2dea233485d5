#pragma once
#include <vector>

#include "engine/scene/Component.h"

namespace eng {
class UiRect;
}

namespace game {

class UiManager;

/// The traffic radar: a pool of rising icons.
class TraficDisplaySystem : public eng::ComponentT<TraficDisplaySystem> {
 public:
  UiManager* ui = nullptr;
  std::vector<eng::UiRect*> MovingIcon;
  std::vector<eng::UiRect*> MovingInUse;

  void MoveTrafic(float timeDistance);

  void describe(eng::Describe& d) override;

 private:
  eng::Routine GetIconBackIe(eng::UiRect* Rt, float t);
};

}  // namespace game
