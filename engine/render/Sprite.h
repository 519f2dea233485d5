#pragma once
#include "engine/core/Math.h"
#include "engine/render/SpriteImage.h"
#include "engine/scene/Component.h"
#include "engine/scene/Describe.h"

namespace eng {

/// A flat image in the 3D scene (shadows, HUD widgets drawn in the world), tinted by `color`.
/// It is a unit square in its object's local XY plane (scaled by the object), placed so that
/// `pivot` (0..1 per axis, from its bottom-left corner) sits at the object's origin: a pivot
/// at one edge makes a bar that stretches from that edge as its scale grows.
class Sprite : public ComponentT<Sprite> {
 public:
  Color color{1.f};
  SpriteImage* image = nullptr;
  Vec2 pivot{0.5f, 0.5f};
  void describe(Describe& d) override {
    d.field("color", color);
    d.field("image", image);
    d.field("pivot", pivot);
  }
};

}  // namespace eng
