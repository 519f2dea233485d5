#include "app/Bot.h"

#include "engine/render/UiButton.h"
#include "engine/scene/Scene.h"
#include "game/flow/GameStatus.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Root.h"
#include "game/input/PushButton.h"

namespace app {

void Bot::start() {
  startRoutine("PlayIe", PlayIe());
}

bool Bot::click(const char* path) {
  eng::GameObject* o = scene().find(path);
  eng::UiButton* b = o ? o->getComponent<eng::UiButton>() : nullptr;
  return b && b->click();
}

eng::Routine Bot::PlayIe() {
  co_await eng::wait(1.f);
  for (;;) {
    game::Root* root = game::Root::ins;
    if (!root || !root->manager || !root->lvl) co_return;
    if (root->manager->Status == game::GameStatus::InLevel) {
      if (game::PushButton* push = root->lvl->push) {
        push->ButtonPushed();
        co_await eng::wait(0.1f);
        push->PushButtonReleased();
      }
      co_await eng::wait(pressEvery);
      continue;
    }
    // A screen is up (or coming): give it time to show, then take the way forward. Each
    // button works only while its panel is shown.
    co_await eng::wait(2.5f);
    if (click("/Hud/LevelCleared/Safe/Next") || click("/Hud/LevelFailed/Safe/Retry") ||
        click("/Hud/Home/Safe/Play")) {
      co_await eng::wait(1.5f);
    } else if (click("/Hud/AllComplete/Safe/Again")) {
      co_await eng::wait(2.f);
      click("/Hud/Home/Safe/Play");
      co_await eng::wait(1.5f);
    }
  }
}

}  // namespace app
