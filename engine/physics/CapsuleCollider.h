#pragma once
#include <memory>

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

namespace eng {

class CapsuleCollider : public Collider {
 public:
  CapsuleCollider() : Collider(Shape::Capsule) {}
  std::unique_ptr<Component> clone() const override {
    return std::make_unique<CapsuleCollider>(*this);
  }
  float radius = 0.5f;
  /// Total height, end caps included.
  float height = 2.f;
  /// Axis of the capsule: 0 = X, 1 = Y, 2 = Z.
  int direction = 1;
  void describe(Describe& d) override;
};

}  // namespace eng
