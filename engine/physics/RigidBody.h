#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"

namespace eng {

class PhysicsWorld;
namespace physics_detail {
class BodyRegistry;
}

enum class ForceMode {
  Force,           ///< continuous force (N), applied over one physics step
  Impulse,         ///< instant change of momentum (N s)
  VelocityChange,  ///< instant change of velocity, mass ignored
  Acceleration,    ///< continuous acceleration, mass ignored
};

/// Freeze flags for RigidBody::constraints.
enum RigidBodyConstraints : int {
  kFreezeNone = 0,
  kFreezePositionX = 1 << 1,
  kFreezePositionY = 1 << 2,
  kFreezePositionZ = 1 << 3,
  kFreezeRotationX = 1 << 4,
  kFreezeRotationY = 1 << 5,
  kFreezeRotationZ = 1 << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

/// Puts the object (and the colliders on it and its children) under physics.
/// - Dynamic (not kinematic): moved by gravity, forces and contacts; the Transform follows it.
///   Setting its Transform teleports it. A dynamic body with every position and rotation frozen
///   is carried by its Transform instead (teleported to it each step), yet still counts as
///   non-kinematic for contact reporting.
/// - Kinematic: moved only by code through its Transform; pushes dynamic bodies. Its pose set
///   before the first step after it enters the world is a placement, not a motion.
/// The centre of mass is the volume-weighted centre of its solid colliders. Velocities set
/// while the body is not simulated (out of the world, frozen, kinematic) are kept and used
/// when it is simulated again; a body leaving the world keeps its velocities the same way.
/// Forces on a body that is not simulated are ignored.
class RigidBody : public ComponentT<RigidBody> {
 public:
  RigidBody() = default;
  RigidBody(const RigidBody& o);
  ~RigidBody() override;

  float mass = 1.f;
  float drag = 0.f;  ///< linear damping per second
  float angularDrag = 0.05f;

  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool on);
  bool isKinematic() const { return kinematic_; }
  void setKinematic(bool on);
  /// RigidBodyConstraints flags.
  int constraints() const { return constraints_; }
  /// Freezes the flagged axes; freezing or releasing every axis switches between carried by
  /// the Transform and simulated (a released body starts from its kept velocities).
  void setConstraints(int flags);

  /// World velocity (m/s); zero along frozen axes. A kinematic body reports its motion.
  Vec3 velocity() const;
  /// Sets the velocity, without the components along frozen axes; wakes the body.
  void setVelocity(Vec3 v);
  /// Radians per second, world axes.
  Vec3 angularVelocity() const;
  /// Sets the spin, without the components about frozen axes; wakes the body.
  void setAngularVelocity(Vec3 w);

  /// A push through the centre of mass; wakes a sleeping body first.
  void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
  /// Torque about world axes; wakes a sleeping body first.
  void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
  /// The conventional explosion: a push away from `center` along the line to the body's centre
  /// of mass, of strength `force` * (1 - distance / radius), none at or beyond `radius`. With
  /// `upwardsModifier` u the push is computed as if the centre were u units lower (lifting the
  /// body). In Force mode the push is spread over one physics step.
  void addExplosionForce(float force, Vec3 center, float radius, float upwardsModifier = 0.f,
                         ForceMode mode = ForceMode::Force);

  void describe(Describe& d) override;
  void awake() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  /// Physics-world slot; managed by the PhysicsWorld.
  void* handle = nullptr;

 private:
  /// A body resting after it settled is simulated again (before a push or a velocity).
  void wakeIfResting();
  friend class PhysicsWorld;
  friend class physics_detail::BodyRegistry;
  bool useGravity_ = true;
  bool kinematic_ = false;
  int constraints_ = kFreezeNone;
  Vec3 pendingVelocity_{0.f};
  Vec3 pendingAngular_{0.f};
  PhysicsWorld* world_ = nullptr;
};

}  // namespace eng
