#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"

namespace eng {
class UiImage;
}

namespace game {

class UiManager;

/// One runner icon of the fleet board.
struct CarDisplayUnit {
  std::string Color;
  eng::UiImage* BaseImg = nullptr;
  eng::UiImage* CrossImg = nullptr;
  void describe(eng::Describe& d);
};

/// The fleet board: one icon per runner, keyed by colour name.
class CarDisplaySystem : public eng::ComponentT<CarDisplaySystem> {
 public:
  UiManager* ui = nullptr;
  std::vector<CarDisplayUnit> DisplayUnit;

  void CarOutForCash(std::string_view ss);
  void CarGotHit(std::string_view ss);
  void CarAvailableAgain(std::string_view ss);

  void describe(eng::Describe& d) override;
};

}  // namespace game
