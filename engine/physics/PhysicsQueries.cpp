/*
 * Turns an origin, direction and length into a Bullet segment test and fills the caller's RayHit
 * from the nearest accepted hit. Bullet hands candidates to the callback, which drops unwanted
 * layers and keeps the smallest fraction; the distance and point are then computed from it.
 */
#include <algorithm>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/PhysicsImpl.h"
#include "engine/physics/detail/Placement.h"
#include "engine/scene/GameObject.h"

// Ray casts against the world's colliders.

namespace eng {

using namespace physics_detail;

namespace {

struct NearestRay : btCollisionWorld::RayResultCallback {
  std::uint32_t layerMask;
  ColliderEntry* hitCollider = nullptr;
  btVector3 normal{0, 0, 0};
  explicit NearestRay(std::uint32_t mask) : layerMask(mask) {}

  // Replaces Bullet's group and mask test, so collision groups don't limit rays; the tag alone
  // decides.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o && (o->getUserIndex() == kTagBody || o->getUserIndex() == kTagCollider);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderEntry* e = colliderOf(r.m_collisionObject, child);
    // Returning the unchanged fraction keeps the search range, so a rejected collider does not
    // hide one behind it.
    if (!e) return m_closestHitFraction;
    const int layer = e->collider->gameObject().layer();
    if (layer < 0 || layer > 31 || !((layerMask >> layer) & 1u)) return m_closestHitFraction;
    if (r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    hitCollider = e;
    normal = normalInWorldSpace
                 ? r.m_hitNormalLocal
                 : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

}  // namespace

bool PhysicsWorld::Impl::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                 std::uint32_t layerMask, RayHit& hit) const {
  const float len = glm::length(direction);
  // The negated tests also reject NaN; hit stays untouched on failure.
  if (!(len > 1e-9f) || !(maxDistance > 0.f) || layerMask == 0) return false;
  // An infinite distance would make the end point infinite, so it is cut at 100000.
  const float dist = std::min(maxDistance, 1e5f);
  const Vec3 dir = direction / len;
  const btVector3 from = toBt(origin);
  const btVector3 to = toBt(origin + dir * dist);
  NearestRay cb(layerMask);
  world.rayTest(from, to, cb);
  if (!cb.hitCollider) return false;
  hit.collider = cb.hitCollider->collider;
  // With dist 50 and a fraction of 0.2 the distance is 10.
  hit.distance = cb.m_closestHitFraction * dist;
  hit.point = origin + dir * hit.distance;
  const btVector3 nn = cb.normal.length2() > 0 ? cb.normal.normalized() : cb.normal;
  hit.normal = toVec(nn);
  return true;
}

}  // namespace eng
