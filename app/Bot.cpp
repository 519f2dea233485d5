#include "app/Bot.h"

#include "game/flow/GameStatus.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Root.h"
#include "game/hud/UiManager.h"
#include "game/input/PushButton.h"
#include "game/runs/CarManager.h"

namespace app {

void Bot::start() { startRoutine("PlayIe", PlayIe()); }

eng::Routine Bot::PlayIe() {
  co_await eng::wait(1.f);
  for (;;) {
    game::Root* root = game::Root::ins;
    if (!root || !root->manager || !root->ui || !root->lvl) co_return;
    const game::GameStatus s = root->manager->Status;
    if (s == game::GameStatus::InLevel) {
      game::PushButton* push = root->lvl->push;
      if (push) {
        push->ButtonPushed();
        co_await eng::wait(0.1f);
        push->PushButtonReleased();
      } else {
        root->ui->ShootCar();
      }
      co_await eng::wait(pressEvery);
      continue;
    }
    // A screen is up: wait as a player would, then take the way forward.
    co_await eng::wait(2.f);
    game::LevelManager& lvl = *root->lvl;
    const int count = static_cast<int>(lvl.lvlList.size());
    if (s == game::GameStatus::Gameover) {
      root->ui->RestartLevel();
    } else if (s == game::GameStatus::Transting && lvl.levelToBeLoaded() < count) {
      lvl.LoadNextLevel();
      root->ui->PlayButton();
    } else {
      // The menu, or the all-levels-complete screen: line the levels up and play.
      if (s == game::GameStatus::Transting) lvl.resetLevelPostion();
      root->ui->PlayButton();
    }
    co_await eng::wait(1.f);
  }
}

}  // namespace app
