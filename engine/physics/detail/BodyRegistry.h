#pragma once
// Private to engine/physics: which colliders and bodies are in the Bullet world, and how.
#include <cstdint>
#include <vector>

#include "engine/physics/detail/BodyEntry.h"
#include "engine/physics/detail/BulletCommon.h"
#include "engine/physics/detail/ColliderEntry.h"
#include "engine/physics/detail/RestRule.h"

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
  /// `contacts` keeps the touching state of the pairs that resting bodies leave.
  BodyRegistry(btDiscreteDynamicsWorld& world, ContactTracker& contacts);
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

  // Resting and waking. What counts as still, how long before rest and what stirs a resting
  // body is decided by RestRule alone; these apply it.

  /// Once per step, after the contacts are collected: a dynamic body nearly still for the
  /// rule's time rests, out of the solver and the islands and out of the broadphase pairs with
  /// other resting bodies and the static world, so that a pile of settled bodies costs nothing
  /// while new ones keep landing on it. What it touched stays touching.
  void settle(const RestRule& rule);
  /// Once per step, before it, for a kinematic or all-frozen body: `moved` says whether code
  /// moved it since the last step. Left in place for the rule's time it sleeps (the backend
  /// skips it and its pairs with other sleepers) until code moves it again.
  void sleepInPlace(BodyEntry& be, bool moved, const RestRule& rule);
  /// Once per step, before the step: every resting body is woken that a body meets in a way
  /// the rule says stirs it (bounds met by a fast dynamic body; a touch, as the contacts found
  /// after the last step, by a body or collider moved by code).
  void wakeStirred(const RestRule& rule);
  /// Turns a resting body back into a simulated one, still, where it lies.
  void wake(BodyEntry& be);
  /// Wakes every resting body whose bounds meet those of `o` (it is about to leave or jump).
  void wakeAround(const btCollisionObject& o);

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
  /// What `o` is to a resting body it meets.
  static Stirrer stirrerOf(const btCollisionObject* o);
  void rest(BodyEntry& be);
  /// Undoes the rest of `be`: its broadphase group comes back and, when `staysInWorld`, so do
  /// its pairs with resting bodies and the static world; its held pairs are released.
  void endRest(BodyEntry& be, bool staysInWorld);

  btDiscreteDynamicsWorld& world_;
  ContactTracker& contacts_;
  std::vector<BodyEntry*> toWake_;          ///< scratch of wakeStirred() and wakeAround()
  std::vector<btBroadphaseProxy*> nearby_;  ///< scratch of rest()
  std::uint32_t nextId_ = 1;
};

}  // namespace eng::physics_detail
