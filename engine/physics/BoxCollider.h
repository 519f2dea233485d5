#pragma once
#include <memory>

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"

namespace eng {

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(Shape::Box) {}
  std::unique_ptr<Component> clone() const override { return std::make_unique<BoxCollider>(*this); }
  /// Full edge lengths in local units.
  Vec3 size{1.f};
  void describe(Describe& d) override;
};

}  // namespace eng
