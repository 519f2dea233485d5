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
  UiElements* ele = nullptr;
  eng::GameObject* parent = nullptr;
  eng::Sprite* Bg = nullptr;
  eng::Sprite* Hand = nullptr;

  void LoadClock(float rotate);
  void ForceStop();
  bool isStarted() const { return started; }

  void describe(eng::Describe& d) override;

 private:
  eng::Routine RotateHandIe();
  eng::Routine RemoveStuff();
  bool started = false;
  float RotateTime = 0.f;
};

}  // namespace game
