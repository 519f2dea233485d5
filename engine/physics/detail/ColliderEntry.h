#pragma once
// Private to engine/physics.
#include <cstdint>

#include "engine/physics/Collider.h"
#include "engine/physics/detail/BulletCommon.h"

namespace eng::physics_detail {

struct BodyEntry;

constexpr std::size_t kShapeBytes = sizeof(btBoxShape) > sizeof(btCapsuleShape)
                                        ? (sizeof(btBoxShape) > sizeof(btSphereShape)
                                               ? sizeof(btBoxShape)
                                               : sizeof(btSphereShape))
                                        : (sizeof(btCapsuleShape) > sizeof(btSphereShape)
                                               ? sizeof(btCapsuleShape)
                                               : sizeof(btSphereShape));

/// The world's record of one Collider component (lives as long as the component).
struct ColliderEntry {
  enum class Kind {
    None,             ///< not in the world
    Child,            ///< solid shape in its body's compound
    AttachedTrigger,  ///< trigger following its body, own Bullet object
    Standalone,       ///< no body: static, or moved by code, own Bullet object
  };
  explicit ColliderEntry(Collider& c) : collider(&c) {}
  ~ColliderEntry() {
    if (shape) shape->~btConvexInternalShape();
    delete object;
  }
  ColliderEntry(const ColliderEntry&) = delete;
  ColliderEntry& operator=(const ColliderEntry&) = delete;

  Collider* collider;
  Kind kind = Kind::None;
  BodyEntry* body = nullptr;
  /// Fresh each time the collider enters the world; contact pairs are keyed by it.
  std::uint32_t id = 0;
  /// Standalone: its pose has changed since it first entered the world (sticky).
  bool moved = false;
  bool trigger = false;
  /// Standalone, entered the world since the last step: a change of pose before the step is a
  /// placement (no velocity), not a motion.
  bool placed = false;
  btConvexInternalShape* shape = nullptr;  ///< lives in `storage`
  alignas(16) unsigned char storage[kShapeBytes];
  btRigidBody* object = nullptr;  ///< own Bullet object (trigger or standalone), made on demand
  btTransform local = btTransform::getIdentity();  ///< Child/trigger: placement in the body
  btTransform scratch = btTransform::getIdentity();
  std::uint64_t sig = 0;  ///< pose signature (full chain, or relative to the body's object)
  Vec3 scale{-1.f};       ///< world scale the shape was built for
  float volume = 0.f;
  int childIndex = -1;
  int listIndex = -1;
};

}  // namespace eng::physics_detail
