#pragma once
#include "engine/scene/Component.h"

namespace game {

class UiManager;
class UiElements;
class TransformAnimations;

/// The seven screen transitions.
class UiEffects : public eng::ComponentT<UiEffects> {
 public:
  UiManager* ui = nullptr;
  UiElements* ele = nullptr;
  TransformAnimations* Tanim = nullptr;

  void StartButtonPressed();
  void LevelChanged();
  void NextLevelPressed();
  void LevelFail();
  void ReloadLevel();
  void AllLevelComplete();
  void RemoveLevelComplete();

  void describe(eng::Describe& d) override;
};

}  // namespace game
