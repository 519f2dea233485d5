#pragma once
// Private to engine/physics.
#include <cstdint>
#include <vector>

#include "engine/physics/RigidBody.h"
#include "engine/physics/detail/BulletCommon.h"
#include "engine/physics/detail/ColliderEntry.h"
#include "engine/physics/detail/RestRule.h"

namespace eng::physics_detail {

/// The world's record of one RigidBody component.
struct BodyEntry {
  explicit BodyEntry(RigidBody& r) : rb(&r) {
    compound = new btCompoundShape(true, 4);
    btRigidBody::btRigidBodyConstructionInfo ci(1.f, nullptr, compound, btVector3(1, 1, 1));
    body = new btRigidBody(ci);
    body->setUserPointer(this);
    body->setUserIndex(kTagBody);
    children.reserve(4);
    triggers.reserve(2);
  }
  ~BodyEntry() {
    delete body;
    delete compound;
  }
  BodyEntry(const BodyEntry&) = delete;
  BodyEntry& operator=(const BodyEntry&) = delete;

  RigidBody* rb;
  btCompoundShape* compound = nullptr;
  btRigidBody* body = nullptr;
  BodyMode mode = BodyMode::Dynamic;
  bool inWorld = false;
  /// Entered the world since the last step: a change of pose before the step is a placement
  /// (no velocity), not a motion.
  bool placed = false;
  std::vector<ColliderEntry*> children;  ///< parallel to the compound's children
  std::vector<ColliderEntry*> triggers;
  int remote = 0;          ///< attached colliders that sit on other objects than the body's
  btVector3 com{0, 0, 0};  ///< centre of mass in the object's (unscaled) frame
  std::uint64_t sig = 0;
  Vec3 scale{1.f};
  Vec3 preVelocity{0.f};  ///< velocity just before the current step
  float mass = 0.f;       ///< authored values the Bullet body was configured with
  float drag = 0.f;
  float angularDrag = 0.f;
  int listIndex = -1;
  /// A settled dynamic body taken out of the solver and out of the broadphase pairs with
  /// other resting bodies and the static world: held in place as a sleeping kinematic object
  /// until something stirs it (see BodyRegistry::settle).
  bool resting = false;
  /// Quiet steps towards rest (dynamic) or sleep in place (kinematic, all-frozen).
  StillCount still;
};

}  // namespace eng::physics_detail
