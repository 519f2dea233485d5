#pragma once
#include <string>

#include "engine/scene/Component.h"

namespace game {

class Root;
class UiElements;
class UiEffects;
class TransformAnimations;

/// Entry points that the screen buttons and the push button reach.
class UiManager : public eng::ComponentT<UiManager> {
 public:
  Root* root = nullptr;
  UiElements* ele = nullptr;
  UiEffects* effect = nullptr;
  TransformAnimations* Tanim = nullptr;
  /// Store package identifier, a setting of the build.
  std::string packageId = "com.cashlap.game";

  void PlayButton();
  void RestartLevel();
  void ShootCar();
  void LoadChangeLevel();
  void RateUs();

  void describe(eng::Describe& d) override;
};

}  // namespace game
