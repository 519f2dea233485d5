/*
 * Changes the game status and starts or stops the in-game music with it; loading a level also
 * hands over to the level manager.
 */
#include "game/flow/Gamemanager.h"

#include "engine/scene/Describe.h"
#include "engine/scene/Scene.h"
#include "game/audio/AudioManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Root.h"

namespace game {

void Gamemanager::setStatus(GameStatus s) {
  // Setting the present status again leaves no trace event.
  if (s == Status) return;
  Status = s;
  scene().trace().event("status", {{"value", toString(s)}});
}

void Gamemanager::LoadLevel() {
  // Set before the level loads, because the level manager ignores temper reports in any other
  // status.
  setStatus(GameStatus::InLevel);
  if (!root) return;
  if (root->audioM) root->audioM->InGamebgMusicStart();
  if (root->lvl) root->lvl->LoadLevel();
}

void Gamemanager::GameOver() {
  setStatus(GameStatus::Gameover);
  if (root && root->audioM) root->audioM->InGamebgMusicStop();
}

void Gamemanager::describe(eng::Describe& d) {
  d.field("root", root);
  d.field("Status", Status);
  d.method("LoadLevel", &Gamemanager::LoadLevel);
  d.method("GameOver", &Gamemanager::GameOver);
}

}  // namespace game
