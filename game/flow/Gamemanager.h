#pragma once
#include "engine/scene/Component.h"
#include "game/flow/GameStatus.h"

namespace game {

class Root;

/// Holds the game status and performs the two status changes of the game as a whole. Only
/// InLevel is ever tested by the game.
class Gamemanager : public eng::ComponentT<Gamemanager> {
 public:
  /// The service root (scene-authored).
  Root* root = nullptr;
  /// The game status; Menu when the scene loads.
  GameStatus Status = GameStatus::Menu;

  /// Status InLevel, in-game music in, then the level manager loads the level.
  void LoadLevel();
  /// Status Gameover, in-game music out.
  void GameOver();
  /// Sets the status, tracing a "status" event when it changes.
  void setStatus(GameStatus s);

  void describe(eng::Describe& d) override;
};

}  // namespace game
