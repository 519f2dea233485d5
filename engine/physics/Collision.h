#pragma once
#include "engine/core/Math.h"

namespace eng {

class Collider;
class GameObject;
class RigidBody;

/// One point of a contact, in world coordinates.
struct ContactPoint {
  Vec3 point{0.f};   ///< mid-way between the two surfaces
  Vec3 normal{0.f};  ///< pointing from the other object towards the receiving one
};

/// The beginning of a solid contact, as seen by one of its two objects.
struct Collision {
  GameObject* gameObject = nullptr;  ///< the other object
  Collider* collider = nullptr;      ///< the other collider
  Collider* thisCollider = nullptr;  ///< the receiving object's collider
  RigidBody* rigidbody = nullptr;    ///< the other object's body, if any
  /// The other object's velocity minus the receiving one's, just before the step.
  Vec3 relativeVelocity{0.f};
  static constexpr int kMaxContacts = 4;
  /// Points in contacts[], 1 to kMaxContacts.
  int contactCount = 0;
  ContactPoint contacts[kMaxContacts];
  const ContactPoint& contact(int i) const { return contacts[i]; }
};

}  // namespace eng
