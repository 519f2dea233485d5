#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {

class RigidBody;
class PhysicsWorld;

/// A collision shape on a GameObject, placed by the object's Transform (centre in local
/// coordinates, sizes scaled by the world scale). Tag and layer come from the object.
/// While the component is disabled or its object inactive it takes part in nothing.
class Collider : public Component {
 public:
  enum class Shape { Box, Sphere, Capsule };
  explicit Collider(Shape s) : shape_(s) {}
  /// Copies the authored values; the copy is in no world yet.
  Collider(const Collider& o);
  ~Collider() override;

  Shape shape() const { return shape_; }
  /// A trigger reports overlaps (onTriggerEnter) and never pushes anything.
  bool isTrigger = false;
  /// Centre of the shape in the object's local coordinates.
  Vec3 center{0.f};

  /// The rigid body this collider belongs to (on its object or an ancestor), or nullptr.
  RigidBody* attachedRigidbody() const;

  void describe(Describe& d) override;
  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  /// Physics-world slot; managed by the PhysicsWorld.
  void* handle = nullptr;

 protected:
  Shape shape_;
  PhysicsWorld* world_ = nullptr;
  friend class PhysicsWorld;
};

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(Shape::Box) {}
  std::unique_ptr<Component> clone() const override { return std::make_unique<BoxCollider>(*this); }
  /// Full edge lengths in local units.
  Vec3 size{1.f};
  void describe(Describe& d) override;
};

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(Shape::Sphere) {}
  std::unique_ptr<Component> clone() const override {
    return std::make_unique<SphereCollider>(*this);
  }
  float radius = 0.5f;
  void describe(Describe& d) override;
};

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
