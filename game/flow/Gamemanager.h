#pragma once
#include "engine/scene/Component.h"
#include "game/flow/GameStatus.h"

namespace game {

class Root;

/// Holds the game status and performs the two status changes of the game as a whole.
class Gamemanager : public eng::ComponentT<Gamemanager> {
 public:
  Root* root = nullptr;
  GameStatus Status = GameStatus::Menu;

  /// Status InLevel, in-game music in, then the level manager loads the level.
  void LoadLevel();
  /// Status Gameover, in-game music out.
  void GameOver();

  void describe(eng::Describe& d) override;
};

}  // namespace game
