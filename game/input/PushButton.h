#pragma once
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {
class Collider;
class Material;
}  // namespace eng

namespace game {

class UiManager;

/// The big 3D push button: a press sends a runner; its colliders decide whether it takes input.
class PushButton : public eng::ComponentT<PushButton> {
 public:
  UiManager* ui = nullptr;
  eng::Material* ButtonMat = nullptr;
  eng::Color before{1.f, 0.2f, 0.2f, 1.f};
  eng::Color after{0.6f, 0.1f, 0.1f, 1.f};
  std::vector<eng::Collider*> coll;

  void ButtonPushed();
  void PushButtonReleased();
  void TakeInput();
  void NotTakeInput();
  bool isPressed() const { return Pressed; }

  void describe(eng::Describe& d) override;

 private:
  bool Pressed = false;
};

}  // namespace game
