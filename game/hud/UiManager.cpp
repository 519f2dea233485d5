/*
 * Turns button actions into calls on the game manager, the fleet, the audio manager and the
 * effects, reached mostly through root. Each call is skipped when its target is null, so a partly
 * wired scene still runs. The store action is separate: it checks the package identifier and then
 * opens a URL through the platform.
 */
#include "game/hud/UiManager.h"

#include <string>

#include "engine/platform/Platform.h"
#include "engine/scene/Describe.h"
#include "engine/scene/Scene.h"
#include "game/audio/AudioManager.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/Root.h"
#include "game/hud/UiEffects.h"
#include "game/hud/UiElements.h"
#include "game/runs/CarManager.h"
#include "game/tween/TransformAnimations.h"

#ifndef CASHLAP_STORE_PACKAGE_ID
// Used only when the build does not define the identifier itself.
#define CASHLAP_STORE_PACKAGE_ID "com.cashlap.game"
#endif

namespace game {

std::string_view UiManager::storePackageId() {
  return CASHLAP_STORE_PACKAGE_ID;
}

void UiManager::describe(eng::Describe& d) {
  d.field("root", root);
  d.field("ele", ele);
  d.field("effect", effect);
  d.field("Tanim", Tanim);
  d.method("PlayButton", &UiManager::PlayButton);
  d.method("RestartLevel", &UiManager::RestartLevel);
  d.method("ShootCar", &UiManager::ShootCar);
  d.method("LoadChangeLevel", &UiManager::LoadChangeLevel);
  d.method("RateUs", &UiManager::RateUs);
}

void UiManager::PlayButton() {
  if (root && root->manager) root->manager->LoadLevel();
}

// The two targets are checked separately, so a missing fleet does not stop the level from loading.
void UiManager::RestartLevel() {
  if (!root) return;
  if (root->car) root->car->ReadyAllCars();
  if (root->manager) root->manager->LoadLevel();
}

void UiManager::ShootCar() {
  if (!root) return;
  // In a level without a fleet nothing happens, not even the sound, because the else belongs to
  // the status test.
  if (root->manager && root->manager->Status == GameStatus::InLevel) {
    if (root->car) root->car->ShootCar();
  } else if (root->audioM) {
    root->audioM->playAudio("Push", 1.f, false);
  }
}

void UiManager::LoadChangeLevel() {
  if (effect) effect->LevelChanged();
}

bool UiManager::isValidPackageId(std::string_view id) {
  int names = 0;
  std::size_t len = 0;  // of the current name
  // The loop runs one step past the end so that the last name is closed like those before a dot.
  // "com.cashlap.game" counts three names; "com" counts one and fails, and "a..b" fails on its
  // empty middle name.
  for (std::size_t i = 0; i <= id.size(); ++i) {
    if (i == id.size() || id[i] == '.') {
      if (len == 0) return false;
      ++names;
      len = 0;
      continue;
    }
    const char c = id[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (len == 0 ? !letter : !(letter || digit || c == '_')) return false;
    ++len;
  }
  return names >= 2;
}

void UiManager::RateUs() {
  eng::Platform* p = scene().platform();
  const std::string_view id = storePackageId();
  // What passes holds only letters, digits, underscores and dots, so it can join the URL without
  // escaping.
  if (!p || !isValidPackageId(id)) return;
  // The opener gets the URL as one argument.
  const std::string store = "market://details?id=" + std::string(id);
  if (p->canOpenURL(store))
    p->openURL(store);
  else
    p->openURL("https://play.google.com/store/apps/details?id=" + std::string(id));
}

}  // namespace game
