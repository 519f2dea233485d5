#pragma once
// Private to engine/physics: what every Bullet-facing file of the module shares.
#include <btBulletDynamicsCommon.h>

#include <cstdint>

#include "engine/core/Math.h"

namespace eng::physics_detail {

/// Routes every Bullet allocation through size-class free lists, so that adding and removing
/// bodies, pairs and manifolds during play reuses memory instead of calling the heap.
/// Installed once, before the first Bullet object is made.
void installBulletArena();
/// Blocks the arena has taken from the heap so far (grows only while it warms up).
std::uint64_t bulletArenaHeapAllocations();

inline btVector3 toBt(Vec3 v) {
  return btVector3(v.x, v.y, v.z);
}
inline Vec3 toVec(const btVector3& v) {
  return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion toBt(Quat q) {
  return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat toQuat(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}

/// How a body is simulated.
enum class BodyMode {
  Dynamic,    ///< moved by Bullet; the Transform follows
  Frozen,     ///< dynamic, every axis frozen: carried by its Transform like a kinematic body
  Kinematic,  ///< moved by code through its Transform
};

/// Collision groups (bit per kind of object); which pairs Bullet tests follows from the
/// reporting rules, see groupMask().
enum Group : int {
  kGroupDynamic = 1 << 0,        ///< solid shapes of a simulated body
  kGroupFrozen = 1 << 1,         ///< solid shapes of an all-frozen dynamic body
  kGroupKinematic = 1 << 2,      ///< solid shapes of a kinematic body
  kGroupStatic = 1 << 3,         ///< solid collider without a body, never moved
  kGroupMoved = 1 << 4,          ///< solid collider without a body, moved by code
  kGroupTriggerBody = 1 << 5,    ///< trigger belonging to a body
  kGroupTriggerStatic = 1 << 6,  ///< trigger without a body, never moved
  kGroupTriggerMoved = 1 << 7,   ///< trigger without a body, moved by code
  /// solid shapes of a resting dynamic body: no pairs with other resting bodies or the static
  /// world, so neither the backend nor the contact tracker walks a settled pile
  kGroupResting = 1 << 8,
};

/// The groups a member of `group` must pair with.
int groupMask(int group);

/// What a Bullet object's user pointer points at.
enum ObjectTag : int { kTagBody = 1, kTagCollider = 2 };

}  // namespace eng::physics_detail
