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

}  // namespace eng
