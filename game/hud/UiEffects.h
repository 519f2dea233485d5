#pragma once
#include <initializer_list>

#include "engine/scene/Component.h"

namespace eng {
class UiImage;
class UiRect;
class UiTextLabel;
}  // namespace eng

namespace game {

class UiManager;
class UiElements;
class TransformAnimations;

/// The seven screen transitions: panels and labels fade, buttons slide, and the game operation
/// of the transition runs.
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

 private:
  enum class Operation { None, PlayButton, RestartLevel };
  eng::Routine ShowIe(eng::UiImage* panel, std::initializer_list<eng::UiTextLabel*> labels,
                      std::initializer_list<eng::UiRect*> buttons);
  eng::Routine HideIe(eng::UiImage* panel, std::initializer_list<eng::UiTextLabel*> labels,
                      std::initializer_list<eng::UiRect*> buttons, Operation op);
  eng::Routine RemoveLevelCompleteIE();
  void click();
  void fade(eng::UiImage* e, float alpha, float time, const char* curve);
  void fade(eng::UiTextLabel* e, float alpha, float time, const char* curve);
  void slide(eng::UiRect* b, float x, float time, const char* curve);
};

}  // namespace game
