/*
 * Declares a plain holder of pointers, through which other code can reach the HUD's widgets,
 * backgrounds, buttons and texts from one component. It has no logic beyond describing its fields.
 */
#pragma once
#include "engine/scene/Component.h"

namespace eng {
// Forward declarations are enough because the class stores pointers only; code that dereferences
// one has to include that type's own header.
class UiImage;
class UiRect;
class UiTextLabel;
}  // namespace eng

namespace game {

class UiManager;
class CarDisplaySystem;
class TraficDisplaySystem;
class LightSystem;
class AngerMeter;
class PushButton;
class Clock;
class TransformAnimations;
class UiEffects;

/// References to every HUD widget and screen element.
class UiElements : public eng::ComponentT<UiElements> {
 public:
  // Each pointer starts null, so a reader has to allow for an element that was not assigned.
  UiManager* ui = nullptr;
  CarDisplaySystem* car = nullptr;
  TraficDisplaySystem* trafic = nullptr;
  LightSystem* traficlight = nullptr;
  AngerMeter* anger = nullptr;
  PushButton* push = nullptr;
  Clock* clock = nullptr;
  TransformAnimations* Tanim = nullptr;
  UiEffects* effects = nullptr;
  eng::UiImage *HomeBg = nullptr, *LevelBg = nullptr, *LevelFailBg = nullptr,
               *AllLevelCompleteBg = nullptr;
  eng::UiRect *PlayButton = nullptr, *LoadNextLevel = nullptr, *Restart = nullptr,
              *ReStartGame = nullptr, *RateUs = nullptr;
  eng::UiTextLabel *GameName = nullptr, *CompanyName = nullptr, *LevelChnageMessage = nullptr,
                   *LevelFailMessage = nullptr, *AllLevelComplete = nullptr;

  void describe(eng::Describe& d) override;
};

}  // namespace game
