#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {
class GameObject;
class Sprite;
class WorldTextLabel;
}  // namespace eng

namespace game {

class UiElements;

/// Shows the public temper while it changes.
class AngerMeter : public eng::ComponentT<AngerMeter> {
 public:
  UiElements* ele = nullptr;
  eng::Sprite* Bg = nullptr;
  eng::Sprite* Inner = nullptr;
  eng::WorldTextLabel* text = nullptr;
  eng::GameObject* parent = nullptr;

  void ChangeAngerMeter(float final_Value);

  void describe(eng::Describe& d) override;

 private:
  eng::Routine ChangeMeterValueIe();
  bool InUse = false;
  bool ValueChnaging = false;
  eng::Vec3 tragetScale{1.f};
};

}  // namespace game
