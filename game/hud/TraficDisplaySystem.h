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
  /// Scene-authored; gives the tween library (ui->Tanim).
  UiManager* ui = nullptr;
  /// Free icons, in order of use.
  std::vector<eng::UiRect*> MovingIcon;
  /// Icons in flight.
  std::vector<eng::UiRect*> MovingInUse;

  /// Slides the first free icon to (0, 200) over `timeDistance` s; it is free again at the end
  /// and reset to (0, 0) and hidden a second later. No free icon: nothing.
  void MoveTrafic(float timeDistance);

  void describe(eng::Describe& d) override;

 private:
  eng::Routine GetIconBackIe(eng::UiRect* Rt, float t);
};

}  // namespace game
