#pragma once
// Private to engine/physics: poses, shapes and groups of the world's records, shared by
// registration, stepping, contacts and queries.
#include <cstdint>

#include "engine/physics/detail/BodyEntry.h"
#include "engine/physics/detail/BulletCommon.h"
#include "engine/physics/detail/ColliderEntry.h"

namespace eng {
class Component;
class GameObject;
class Transform;
}  // namespace eng

namespace eng::physics_detail {

/// The component takes part in physics: enabled, on an object active all the way up and not
/// being destroyed.
bool participates(const Component& c);

/// Changes whenever the pose of `t` relative to `stop` (the world when nullptr) may have changed:
/// a node's version grows with every change of its local values, and re-parenting changes the
/// chain of nodes.
std::uint64_t chainSig(const Transform* t, const Transform* stop);

/// World position and rotation of `t`, without scale.
btTransform poseOf(const Transform& t);
/// World scale of `t`, as lengths of its matrix's axes.
Vec3 lossyScale(const Transform& t);
/// World scales read back from rotated matrices differ in their last bits; those are no change.
bool sameScale(Vec3 a, Vec3 b);

/// (Re)builds the collider's shape for a world scale.
void buildShape(ColliderEntry& e, Vec3 scale);
/// World transform of the collider's shape, rebuilding the shape when the world scale changed.
btTransform shapeWorld(ColliderEntry& e);

BodyMode modeOf(const RigidBody& rb);
int groupOf(BodyMode m);
int groupOf(const ColliderEntry& e);
/// 0 on each axis whose freeze flag (x, y or z) is set in `c`, else 1.
Vec3 factorOf(int c, int x, int y, int z);

/// The collider record behind a Bullet object and, for a body, the compound child `index`
/// (the only child when the index is unknown); nullptr for anything else.
/// The id of the one collider behind a Bullet object (a collider's own object, or a body with
/// a single solid collider), kept in the object's second user index so that the contact
/// tracker finds it without reaching the records; 0 when there is none or several.
inline void setSoleColliderId(btCollisionObject& o, std::uint32_t id) {
  o.setUserIndex2(id <= 0x7FFFFFFFu ? static_cast<int>(id) : 0);
}
inline std::uint32_t soleColliderId(const btCollisionObject& o) {
  const int id = o.getUserIndex2();
  return id > 0 ? static_cast<std::uint32_t>(id) : 0u;
}

/// Inline: asked for every manifold point after each step.
inline ColliderEntry* colliderOf(const btCollisionObject* o, int index) {
  if (o->getUserIndex() == kTagCollider) return static_cast<ColliderEntry*>(o->getUserPointer());
  if (o->getUserIndex() != kTagBody) return nullptr;
  auto* be = static_cast<BodyEntry*>(o->getUserPointer());
  if (index >= 0 && static_cast<std::size_t>(index) < be->children.size())
    return be->children[static_cast<std::size_t>(index)];
  return be->children.size() == 1 ? be->children[0] : nullptr;
}

}  // namespace eng::physics_detail
