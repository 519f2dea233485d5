#pragma once
// Private to engine/physics: which colliders and bodies are in the Bullet world, and how.
#include <cstdint>
#include <vector>

#include "engine/physics/detail/BodyEntry.h"
#include "engine/physics/detail/BulletCommon.h"
#include "engine/physics/detail/ColliderEntry.h"

namespace eng {
class Collider;
class GameObject;
class RigidBody;
}  // namespace eng

namespace eng::physics_detail {

class ContactTracker;

/// Registration and placement of the world's colliders and bodies: each component's record,
/// its Bullet objects, compound shapes, collision groups and mass properties. The records live
/// as long as their components (through `handle`); the registry keeps the lists of those in
/// the world.
class BodyRegistry {
 public:
  explicit BodyRegistry(btDiscreteDynamicsWorld& world);
  /// Takes whatever is still in the world out of it (components normally release first).
  ~BodyRegistry();
  BodyRegistry(const BodyRegistry&) = delete;
  BodyRegistry& operator=(const BodyRegistry&) = delete;

  /// The collider's record, made on first use.
  ColliderEntry& entryOf(Collider& c);
  /// The body's record, made on first use.
  BodyEntry& entryOf(RigidBody& b);
  /// Puts the collider in the world, moves it to another body or takes it out, following its
  /// activity and the nearest enabled body above it.
  void refreshCollider(Collider& c);
  /// Puts the body in the world or takes it out, following its activity; colliders below it
  /// join or leave it.
  void refreshBody(RigidBody& b);
  /// The body's mode, gravity or constraints changed.
  void reconfigureBody(RigidBody& b);
  void releaseCollider(Collider& c);
  void releaseBody(RigidBody& b);

  /// Mass, flags, factors, damping and gravity of a body from its component. `entering`: the
  /// body has just entered the world or changed its mode, and takes the velocities kept for it.
  void configureBody(BodyEntry& be, bool entering);
  /// Places the compound's shapes and the body from the current Transforms of the body's
  /// object and its colliders, and recomputes the centre of mass.
  void rebuildBody(BodyEntry& be);
  /// Adds the collider's own Bullet object (trigger or standalone) to the world, placed at
  /// `pose` when given, with the flags and group of its current kind.
  void addOwnObject(ColliderEntry& e, const btTransform* pose);
  /// The body's gravity: the world's when it is dynamic and uses gravity, else none.
  void applyGravity(BodyEntry& be);

  /// Once per step, after the step: a dynamic body that has been nearly still for
  /// kSettleSteps steps rests, out of the solver and the islands, so that a pile of settled
  /// bodies costs nothing while new ones keep landing on it.
  void settle();
  /// Once per step, before the step: every resting body is woken whose bounds meet a dynamic
  /// body faster than kStirLinear, or that touches a moving kinematic body or collider moved by
  /// code (as `contacts` found after the last step).
  void wakeStirred(const ContactTracker& contacts);
  /// Turns a resting body back into a simulated one, still, where it lies.
  void wake(BodyEntry& be);
  /// Wakes every resting body whose bounds meet `o` (it is about to leave or jump).
  void wakeAround(const btCollisionObject& o);
  static constexpr int kSettleSteps = 10;
  /// A body woken from rest that has not moved since rests again after this many still steps.
  static constexpr int kResettleSteps = 3;
  static constexpr float kSettleLinear = 0.08f;   ///< metres per second
  static constexpr float kSettleAngular = 0.15f;  ///< radians per second
  /// A dynamic body wakes a resting one only when moving faster than this: slower, it meets
  /// the resting body as an obstacle (a pile is not stirred by its own settling).
  static constexpr float kStirLinear = 0.3f;  ///< metres per second

  Vec3 gravity{0.f, -9.81f, 0.f};
  std::vector<BodyEntry*> bodies;          ///< in the world
  std::vector<ColliderEntry*> standalone;  ///< in the world
  std::vector<ColliderEntry*> triggers;    ///< attached triggers in the world

 private:
  void attach(ColliderEntry& e, ColliderEntry::Kind k, BodyEntry* b);
  void detach(ColliderEntry& e);
  void removeOwnObject(ColliderEntry& e);
  void addBodyToWorld(BodyEntry& be);
  void removeBodyFromWorld(BodyEntry& be);
  void adoptSubtree(GameObject& o);
  BodyEntry* findBody(Collider& c);

  /// The resting body behind a Bullet object, or nullptr.
  static BodyEntry* restingBody(const btCollisionObject* o);
  /// Whether `o` can push a resting body it touches.
  bool stirs(const btCollisionObject* o) const;
  btDiscreteDynamicsWorld& world_;
  std::uint32_t nextId_ = 1;
};

}  // namespace eng::physics_detail
