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
///
/// Rest scale (3.5, 3.5, 3.5) and colour `before`; pressed (3.5, 2.5, 3.5), colour `after` and
/// colliders off until released.
class PushButton : public eng::ComponentT<PushButton> {
 public:
  /// Scene-authored; sends runners and gives the game status (ui->root->manager).
  UiManager* ui = nullptr;
  /// The button's material; its colour "_Color" shows the state.
  eng::Material* ButtonMat = nullptr;
  /// Colour of the released button.
  eng::Color before{1.f, 0.2f, 0.2f, 1.f};
  /// Colour of the pressed button.
  eng::Color after{0.6f, 0.1f, 0.1f, 1.f};
  /// The button's colliders; enabled while it takes input.
  std::vector<eng::Collider*> coll;

  /// The press: once per hold, asks for a runner (UiManager::ShootCar), recolours, stops
  /// taking input and squashes the button.
  void ButtonPushed();
  /// The release: rest scale, input again only in a level, rest colour.
  void PushButtonReleased();
  /// Enables every collider of `coll`.
  void TakeInput();
  /// Disables every collider of `coll`.
  void NotTakeInput();
  /// Whether the button is held down.
  bool isPressed() const { return Pressed; }

  void describe(eng::Describe& d) override;

 private:
  bool Pressed = false;
};

}  // namespace game
