#pragma once
#include <array>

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
/// of the transition runs. Each operation starts its routine by name and returns at once; an
/// operation invoked twice runs twice. Show: after 1 s the panel comes up (click, fades to 0.8
/// and 1, buttons slide to x = 0). Hide: click, fades to 0, buttons slide to x = -800, and 1 s
/// later the game operation runs, then the panel is deactivated. Buttons keep their y.
class UiEffects : public eng::ComponentT<UiEffects> {
 public:
  /// Scene-authored; gives the audio manager and the level manager through ui->root.
  UiManager* ui = nullptr;
  /// Scene-authored; the panels, labels and buttons.
  UiElements* ele = nullptr;
  /// Scene-authored tween library on which every fade and slide runs.
  TransformAnimations* Tanim = nullptr;

  /// Hides the start screen, then UiManager::PlayButton() ("StartButtonPressedIe").
  void StartButtonPressed();
  /// Shows the level-cleared screen ("LevelChangedIE").
  void LevelChanged();
  /// Hides the level-cleared screen, then UiManager::PlayButton() ("NextLevelPressedIE").
  void NextLevelPressed();
  /// Shows the failure screen ("LevelFailIE").
  void LevelFail();
  /// Hides the failure screen, then UiManager::RestartLevel() ("ReloadLevelIE").
  void ReloadLevel();
  /// Shows the all-levels-complete screen ("AllLevelCompleteIE").
  void AllLevelComplete();
  /// From the all-levels-complete screen back to the start screen, then, 0.35 + 0.925 s after
  /// the press, LevelManager::resetLevelPostion() ("RemoveLevelCompleteIE").
  void RemoveLevelComplete();

  void describe(eng::Describe& d) override;

 private:
  enum class Operation { None, PlayButton, RestartLevel };
  /// The elements of one transition. Routines take it by value, so their frames hold their own
  /// copy and never refer to the caller's temporaries; more elements than fit do not compile.
  struct Screen {
    eng::UiImage* panel = nullptr;
    std::array<eng::UiTextLabel*, 2> labels{};
    std::array<eng::UiRect*, 2> buttons{};
  };
  eng::Routine ShowIe(Screen s);
  eng::Routine HideIe(Screen s, Operation op);
  eng::Routine RemoveLevelCompleteIE();
  void click();
  void fade(eng::UiImage* e, float alpha, float time, const char* curve);
  void fade(eng::UiTextLabel* e, float alpha, float time, const char* curve);
  void slide(eng::UiRect* b, float x, float time, const char* curve);
};

}  // namespace game
