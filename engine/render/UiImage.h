#pragma once
#include "engine/core/Math.h"
#include "engine/render/SpriteImage.h"
#include "engine/scene/Component.h"
#include "engine/scene/Describe.h"

namespace eng {

/// A HUD picture with a swappable sprite image, tinted by `color`.
class UiImage : public ComponentT<UiImage> {
 public:
  Color color{1.f};
  SpriteImage* sprite = nullptr;
  void describe(Describe& d) override {
    d.field("color", color);
    d.field("sprite", sprite);
  }
};

}  // namespace eng
