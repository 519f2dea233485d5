#pragma once
#include "engine/scene/Component.h"

namespace game {

class Gamemanager;
class LevelManager;
class CarManager;
class UiManager;
class UiElements;
class AudioManager;
class TraficManager;
class MoneyManager;
class HumanManager;
class TransformAnimations;
class PrefsManager;

/// The service root: one reference per manager (scene-authored, never changed), and the
/// scene's single instance `ins`. While it exists the screen is kept from sleeping.
class Root : public eng::ComponentT<Root> {
 public:
  /// The root of the scene, valid from the moment the root is created.
  static Root* ins;

  Gamemanager* manager = nullptr;
  LevelManager* lvl = nullptr;
  CarManager* car = nullptr;
  UiManager* ui = nullptr;
  UiElements* uiEle = nullptr;
  AudioManager* audioM = nullptr;
  TraficManager* trafic = nullptr;
  MoneyManager* money = nullptr;
  HumanManager* human = nullptr;
  TransformAnimations* Tanim = nullptr;
  PrefsManager* prefs = nullptr;

  void describe(eng::Describe& d) override;
  void awake() override;
  void onDestroy() override;
};

}  // namespace game
