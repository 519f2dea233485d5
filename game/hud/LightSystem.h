#pragma once
#include "engine/scene/Component.h"

namespace eng {
class SpriteImage;
class UiImage;
}  // namespace eng

namespace game {

class UiManager;

/// The HUD traffic light.
class LightSystem : public eng::ComponentT<LightSystem> {
 public:
  UiManager* ui = nullptr;
  eng::UiImage* Bg = nullptr;
  eng::SpriteImage* Red = nullptr;
  eng::SpriteImage* Ready = nullptr;
  eng::SpriteImage* Green = nullptr;
  eng::SpriteImage* Hold = nullptr;

  void SetupLight();
  void StopLight();
  void ReadyLight();
  void GoLight();
  void HaltLight();
  void RemoveLight();
  bool isLoaded() const { return loaded; }

  void describe(eng::Describe& d) override;

 private:
  void phase(eng::SpriteImage* img);
  bool loaded = false;
};

}  // namespace game
