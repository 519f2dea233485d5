#pragma once
#include "engine/core/Math.h"
#include "engine/render/SpriteImage.h"
#include "engine/scene/Component.h"
#include "engine/scene/Describe.h"

namespace eng {

/// A flat image in the 3D scene (shadows, HUD widgets drawn in the world), tinted by `color`.
class Sprite : public ComponentT<Sprite> {
 public:
  Color color{1.f};
  SpriteImage* image = nullptr;
  void describe(Describe& d) override {
    d.field("color", color);
    d.field("image", image);
  }
};

}  // namespace eng
