#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/Math.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/RayHit.h"
#include "engine/scene/SceneSystem.h"

namespace eng {

class Collider;
class GameObject;
class RigidBody;
class Scene;

/// The scene's physics (Bullet inside), created by the first collider or body of a scene.
///
/// Stepping: physicsPhase() adds the frame time to an accumulator and runs one fixed step of
/// `settings.fixedStep` seconds for each whole step due, at most `settings.maxStepsPerFrame` a
/// frame (a longer backlog is dropped, keeping the fraction of a step). Each step:
///   1. objects moved by code are copied into the physics world: colliders without a body,
///      kinematic bodies and all-frozen dynamic bodies take the world pose (and scale) of their
///      Transform, only when it has changed since the last step; a dynamic body whose Transform
///      was set by code is teleported there. Kinematic bodies and colliders moved by code
///      move (their velocity is the change of pose over the step), except right after they
///      entered the world (enabled, or their object switched on): a change of pose then is a
///      placement, with no velocity;
///   2. one physics step;
///   3. the Transform of every awake dynamic body (with at least one free axis) follows it;
///   4. the beginnings of contacts and overlaps are collected, then delivered outside the step.
///
/// What is reported (only beginnings: a pair that touched after the previous step is not
/// reported again until it has parted for at least one step):
/// - A solid contact (Component::onCollisionEnter) when neither collider is a trigger and at
///   least one side has a non-kinematic rigid body (an all-frozen one counts). Two kinematic
///   bodies, a kinematic body and a collider without a body, or two colliders without bodies
///   never report, and never push each other.
/// - A trigger overlap (Component::onTriggerEnter, with the other collider) when at least one
///   side is a trigger and at least one side has a rigid body (of any kind) or is a collider
///   moved by code (one whose pose has changed since it entered the world). Two colliders
///   without bodies that have never moved do not report.
/// Contacts are tracked per pair of colliders; a collider that leaves the world (disabled, or
/// its object inactive) and comes back starts afresh.
///
/// Delivery: each beginning goes to both sides, the collider with the lower world-entry number
/// (the order colliders came into the world) first, and beginnings in the order of those pairs.
/// A side receives it on the collider's own object and, when the collider belongs to a body on
/// an ancestor, on the body's object too, to each active, enabled component in order. A side
/// whose collider has been disabled or whose object has gone inactive since the step (for
/// example by an earlier delivery) gets nothing; an object deactivated by one of its own
/// components gets nothing more.
///
/// Colliders: a collider belongs to the nearest enabled RigidBody on its object or an ancestor
/// (several colliders form one compound body); a collider without one is a static collision
/// object that may be moved by code. Sizes and centres are local and scaled by the object's
/// world scale. `isTrigger` and the body a collider belongs to are read when it enters the
/// world; the shape follows the world scale.
class PhysicsWorld : public SceneSystem {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;

  /// Acceleration of bodies that use gravity (m/s^2).
  Vec3 gravity{0.f, -9.81f, 0.f};
  /// Step length, steps a frame, and when bodies rest and wake; read at each frame.
  PhysicsSettings settings;

  /// Nearest hit along the ray within maxDistance against colliders whose object's layer is in
  /// layerMask (bit n = layer n); triggers are hit too. False when nothing is hit (also for a
  /// zero direction or a distance <= 0). Poses are those of the last step.
  bool raycast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask,
               RayHit& hit) const;

  /// Physics steps run so far.
  /// Runs one fixed step of the physics backend alone: no placement from the Transforms, no
  /// write-back, no contacts delivered. For benchmarks that weigh the engine's share of a step.
  void backendStep();
  std::uint64_t steps() const;
  /// Blocks the physics backend has taken from the heap so far, for all worlds of the process.
  /// It grows only while the backend warms up: later frames reuse freed blocks.
  static std::uint64_t backendHeapAllocations();

  void physicsPhase(Scene& scene, float dt) override;
  void onObjectDestroyed(GameObject& o) override;

 private:
  struct Impl;  // the Bullet side, in detail/PhysicsImpl.h
  // Reached only by the components' lifecycle callbacks and setters.
  friend class Collider;
  friend class RigidBody;
  /// Gives the collider its world record (at awake); it enters the world when enabled.
  void registerCollider(Collider& c);
  /// Brings the collider's place in the world up to date with its activity and body.
  void refreshCollider(Collider& c);
  /// Takes the collider out of the world and frees its record.
  void releaseCollider(Collider& c);
  void registerBody(RigidBody& b);
  void refreshBody(RigidBody& b);
  /// Mode, mass, gravity or constraints of the body changed.
  void bodyChanged(RigidBody& b);
  /// A push or a velocity is about to be given to the body: a resting body is simulated again.
  void wakeBody(RigidBody& b);
  void releaseBody(RigidBody& b);

  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
