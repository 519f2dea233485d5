#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/Math.h"
#include "engine/scene/SceneSystem.h"

namespace eng {

class Collider;
class GameObject;
class RigidBody;
class Scene;

/// One point of a contact, in world coordinates.
struct ContactPoint {
  Vec3 point{0.f};
  Vec3 normal{0.f};  ///< pointing from the other object towards the receiving one
};

/// The beginning of a solid contact, as seen by one of its two objects.
struct Collision {
  GameObject* gameObject = nullptr;  ///< the other object
  Collider* collider = nullptr;      ///< the other collider
  Collider* thisCollider = nullptr;  ///< the receiving object's collider
  RigidBody* rigidbody = nullptr;    ///< the other object's body, if any
  Vec3 relativeVelocity{0.f};
  static constexpr int kMaxContacts = 4;
  int contactCount = 0;
  ContactPoint contacts[kMaxContacts];
  const ContactPoint& contact(int i) const { return contacts[i]; }
};

struct RayHit {
  Collider* collider = nullptr;
  Vec3 point{0.f};
  Vec3 normal{0.f};
  float distance = 0.f;
};

/// The scene's physics: fixed steps of `fixedStep` seconds (at most `maxStepsPerFrame` a frame),
/// colliders of moved objects synced from their Transforms before each step, and the beginnings
/// of contacts and trigger overlaps delivered to the components of both objects after it.
class PhysicsWorld : public SceneSystem {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;

  Vec3 gravity{0.f, -9.81f, 0.f};
  float fixedStep = 0.02f;
  int maxStepsPerFrame = 5;

  /// Nearest hit along the ray within maxDistance against colliders whose object's layer is in
  /// layerMask (bit n = layer n); triggers are hit too. False when nothing is hit.
  bool raycast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask,
               RayHit& hit) const;

  /// Physics steps run so far.
  std::uint64_t steps() const;
  /// Blocks the physics backend has taken from the heap so far, for all worlds of the process.
  /// It grows only while the backend warms up: later frames reuse freed blocks.
  static std::uint64_t backendHeapAllocations();

  void physicsPhase(Scene& scene, float dt) override;
  void onObjectDestroyed(GameObject& o) override;

  // Called by the components.
  void addCollider(Collider& c);
  void removeCollider(Collider& c);
  void addBody(RigidBody& b);
  void removeBody(RigidBody& b);
  void bodyChanged(RigidBody& b);
  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
