#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "game/hud/CarDisplayUnit.h"

namespace game {

class UiManager;

/// The fleet board: one icon per runner, keyed by colour name. Every entry whose Color equals
/// the name (case-sensitive) changes; fades take 0.33 s and set the whole colour to white with
/// the given alpha.
class CarDisplaySystem : public eng::ComponentT<CarDisplaySystem> {
 public:
  /// Scene-authored; gives the tween library (ui->Tanim).
  UiManager* ui = nullptr;
  std::vector<CarDisplayUnit> DisplayUnit;

  /// The runner is out: icon to alpha 0.33.
  void CarOutForCash(std::string_view ss);
  /// The runner crashed: cross shown from alpha 0 up to 0.5, icon to alpha 0.33.
  void CarGotHit(std::string_view ss);
  /// The runner is available: cross hidden at once, icon back to alpha 1.
  void CarAvailableAgain(std::string_view ss);

  void describe(eng::Describe& d) override;
};

}  // namespace game
