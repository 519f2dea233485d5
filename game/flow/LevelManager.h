#pragma once
#include <vector>

#include "engine/core/Curve.h"
#include "engine/scene/Component.h"

namespace game {

class Root;
class Level;
class TraficManager;
class HumanManager;
class PushButton;

/// Owns the level list and the index of the level to play; loads levels, keeps the public
/// temper, ends levels by failure or by time, saves progress and slides the next level in.
class LevelManager : public eng::ComponentT<LevelManager> {
 public:
  Root* root = nullptr;
  std::vector<Level*> lvlList;
  Level* current = nullptr;
  TraficManager* trafic = nullptr;
  HumanManager* human = nullptr;
  PushButton* push = nullptr;
  float PublicTemper = 0.f;
  eng::Curve movementCurve = eng::Curve::easeInOut();

  void resetLevelPostion();
  void LoadLevel();
  void ReportAnger();
  void ReportSatisfaction();
  void LevelTimeComplted();
  /// Starts the level slide "LoadNextLevelIE".
  void LoadNextLevel();

  /// Index of the level to play next, or of the level being played.
  int levelToBeLoaded() const { return LevelToBeLoaded; }

  void describe(eng::Describe& d) override;
  void start() override;

 private:
  eng::Routine LoadNextLevelIE();
  int LevelToBeLoaded = 0;
};

}  // namespace game
