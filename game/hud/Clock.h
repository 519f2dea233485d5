#pragma once
#include "engine/scene/Component.h"

namespace eng {
class GameObject;
class Sprite;
}  // namespace eng

namespace game {

class UiElements;

/// The level clock: turns its hand through the level time, then ends the level by time.
class Clock : public eng::ComponentT<Clock> {
 public:
  /// Scene-authored; gives the tween library (ele->Tanim) and the level manager
  /// (ele->ui->root->lvl).
  UiElements* ele = nullptr;
  /// Holds the clock; activated by LoadClock, deactivated 0.35 s after a run ends.
  eng::GameObject* parent = nullptr;
  /// The clock face, faded to alpha 0.2 while running.
  eng::Sprite* Bg = nullptr;
  /// The hand, faded to alpha 0.33 while running; turns one degree (local z) per step.
  eng::Sprite* Hand = nullptr;

  /// Starts a run of `rotate` seconds: 361 steps of rotate / 360 s, then the clock hides and
  /// calls LevelManager::LevelTimeComplted(). Ignored while a run is going.
  void LoadClock(float rotate);
  /// Ends a run without ending the level, and hides the clock.
  void ForceStop();
  /// Whether a run is going.
  bool isStarted() const { return started; }
  /// Seconds a whole run lasts (its 361 steps), as set by the last LoadClock.
  float runSeconds() const { return RotateTime * 361.f / 360.f; }

  void describe(eng::Describe& d) override;

 private:
  eng::Routine RotateHandIe();
  eng::Routine RemoveStuff();
  bool started = false;
  float RotateTime = 0.f;
};

}  // namespace game
