/*
 * A collider that tags its base as a sphere and adds a radius.
 */
#pragma once
#include <memory>

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

namespace eng {

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(Shape::Sphere) {}
  // The copy constructor carries the radius over.
  std::unique_ptr<Component> clone() const override {
    return std::make_unique<SphereCollider>(*this);
  }
  float radius = 0.5f;
  void describe(Describe& d) override;
};

}  // namespace eng
