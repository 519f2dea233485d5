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
///
/// Levels are lined up along x, 40 units apart, with the level to play at x = 0. A saved index
/// outside the level list (the list changed between runs) starts the game from the first level
/// and sets the saved progress back to 0, with one warning.
class LevelManager : public eng::ComponentT<LevelManager> {
 public:
  /// Distance along x between two neighbouring levels.
  static constexpr float kLevelSpacing = 40.f;
  /// Duration of the level slide in seconds.
  static constexpr float kSlideSeconds = 0.5f;

  /// The service root (scene-authored).
  Root* root = nullptr;
  /// Every level, in play order (scene-authored).
  std::vector<Level*> lvlList;
  /// The level shown in the play area.
  Level* current = nullptr;
  TraficManager* trafic = nullptr;
  HumanManager* human = nullptr;
  PushButton* push = nullptr;
  /// The public temper of the level being played; 0 when a level is loaded. The first anger
  /// report that finds it at 100 or more fails the level.
  float PublicTemper = 0.f;
  /// Easing of the level slide (scene-authored).
  eng::Curve movementCurve = eng::Curve::easeInOut();

  /// Reads the saved progress, lines the levels up around it and starts its traffic.
  void resetLevelPostion();
  /// Starts play of the level at the index to play; does nothing when there is no such level.
  void LoadLevel();
  /// One pedestrian's anger: +5 on the temper, or the level fails at 100 or more (InLevel only).
  void ReportAnger();
  /// One pedestrian's satisfaction: -7 on the temper, never from 0 or below (InLevel only).
  void ReportSatisfaction();
  /// Ends the level by time: progress saved, next screen shown.
  void LevelTimeComplted();
  /// Starts the level slide "LoadNextLevelIE" when a cleared level and a further level exist.
  void LoadNextLevel();

  /// Index of the level to play next, or of the level being played.
  int levelToBeLoaded() const { return LevelToBeLoaded; }

  void describe(eng::Describe& d) override;
  void start() override;

 private:
  eng::Routine LoadNextLevelIE();
  bool inLevel() const;
  void setTemper(float value);
  Level* levelAt(int index) const;
  int LevelToBeLoaded = 0;
};

}  // namespace game
