#pragma once
#include <cstdint>

#include "engine/core/EventHook.h"
#include "engine/scene/Component.h"

namespace eng {
class Camera;
class GameObject;
}  // namespace eng

namespace game {

/// Casts a ray from the camera through the pointer while the screen is touched, and invokes
/// OnClickAction when it hits `sensor`; OnClickRevokedAction once when the touch ends.
class TouchSensor : public eng::ComponentT<TouchSensor> {
 public:
  eng::EventHook OnClickRevokedAction;
  eng::EventHook OnClickAction;
  eng::GameObject* sensor = nullptr;
  int mask = -1;

  void describe(eng::Describe& d) override;
  void awake() override;
  void update() override;

 private:
  eng::Camera* cam = nullptr;
  bool TouchStarted = false;
};

}  // namespace game
