#pragma once
#include "engine/scene/Component.h"

namespace eng {
class SpriteImage;
class UiImage;
}  // namespace eng

namespace game {

class UiManager;

/// The HUD traffic light. Each phase call sets the light's sprite image and plays
/// "NotificationSoft", whether or not the light is set up.
class LightSystem : public eng::ComponentT<LightSystem> {
 public:
  /// Scene-authored; gives the tween library (ui->Tanim) and the audio manager.
  UiManager* ui = nullptr;
  /// The light; its sprite image shows the phase.
  eng::UiImage* Bg = nullptr;
  eng::SpriteImage* Red = nullptr;
  eng::SpriteImage* Ready = nullptr;
  eng::SpriteImage* Green = nullptr;
  eng::SpriteImage* Hold = nullptr;

  /// Marks the light set up, activates it and fades it to white over 0.33 s.
  void SetupLight();
  /// Stop phase: `Red`.
  void StopLight();
  /// Get-ready phase: `Ready`.
  void ReadyLight();
  /// Go phase: `Green`.
  void GoLight();
  /// About-to-stop phase: `Hold`.
  void HaltLight();
  /// If set up: fades to transparent white over 0.33 s (the object stays active) and is no
  /// longer set up. Otherwise nothing.
  void RemoveLight();
  /// Whether the light is set up.
  bool isLoaded() const { return loaded; }

  void describe(eng::Describe& d) override;

 private:
  void phase(eng::SpriteImage* img);
  bool loaded = false;
};

}  // namespace game
