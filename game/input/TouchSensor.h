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
/// The ray goes through the first touch when the screen is touched and through the mouse
/// otherwise, on every platform. It reaches 750 units and meets only the layers of `mask`.
class TouchSensor : public eng::ComponentT<TouchSensor> {
 public:
  /// Run once when a touch (or mouse press) ends, wherever it was.
  eng::EventHook OnClickRevokedAction;
  /// Run on every frame of a touch whose ray's nearest hit is a collider of `sensor`.
  eng::EventHook OnClickAction;
  /// The object whose colliders count as a touch of the button.
  eng::GameObject* sensor = nullptr;
  /// Layers the ray can hit (bit n = layer n); -1: all.
  int mask = -1;

  void describe(eng::Describe& d) override;
  /// Finds the camera of its own object.
  void awake() override;
  /// Samples the pointer and casts the ray (see above).
  void update() override;

 private:
  eng::Camera* cam = nullptr;
  bool TouchStarted = false;
};

}  // namespace game
