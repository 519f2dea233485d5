#pragma once
#include <string_view>

#include "engine/scene/Component.h"

namespace game {

class Root;
class UiElements;
class UiEffects;
class TransformAnimations;

/// Entry points that the screen buttons and the push button reach.
class UiManager : public eng::ComponentT<UiManager> {
 public:
  /// Scene-authored; gives the game manager, the fleet and the audio manager.
  Root* root = nullptr;
  /// Scene-authored; not read by the operations.
  UiElements* ele = nullptr;
  /// Scene-authored; target of LoadChangeLevel.
  UiEffects* effect = nullptr;
  /// Scene-authored; the fleet board, the traffic light and the radar tween on it.
  TransformAnimations* Tanim = nullptr;

  /// The app's store package identifier: a setting of the build (the compile definition
  /// CASHLAP_STORE_PACKAGE_ID), not of the scene.
  static std::string_view storePackageId();

  /// Gamemanager::LoadLevel().
  void PlayButton();
  /// CarManager::ReadyAllCars(), then Gamemanager::LoadLevel().
  void RestartLevel();
  /// In a level, CarManager::ShootCar(); otherwise only the sound "Push".
  void ShootCar();
  /// UiEffects::LevelChanged().
  void LoadChangeLevel();
  /// Whether `id` is a store package identifier: two or more dot-separated names, each a
  /// letter followed by letters, digits or underscores.
  static bool isValidPackageId(std::string_view id);

  /// Opens "market://details?id=" + storePackageId() through the platform; where the platform
  /// has no handler for that scheme (a desktop), the store's web page for the same package
  /// instead. An invalid identifier opens nothing.
  void RateUs();

  void describe(eng::Describe& d) override;
};

}  // namespace game
