#pragma once
// Private to engine/physics.
#include "engine/physics/Collision.h"

namespace eng::physics_detail {

/// The beginning of a contact or overlap, copied for delivery.
struct ContactBegin {
  Collider* a;
  Collider* b;
  GameObject* bodyObjA;  ///< object of a's body when it is not a's own object
  GameObject* bodyObjB;
  RigidBody* bodyA;
  RigidBody* bodyB;
  bool trigger;
  int count;
  ContactPoint points[Collision::kMaxContacts];
  Vec3 velA;
  Vec3 velB;
};

}  // namespace eng::physics_detail
