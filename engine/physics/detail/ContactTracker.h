#pragma once
// Private to engine/physics: which collider pairs touch, step by step.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/physics/detail/BulletCommon.h"
#include "engine/physics/detail/ColliderEntry.h"
#include "engine/physics/detail/ContactBegin.h"

namespace eng::physics_detail {

/// Reads the manifolds after each step and finds the pairs of colliders that began to touch
/// (or overlap): a pair that touched after the previous step is not a beginning. Pairs are
/// keyed by the colliders' world-entry ids, the lower first, so a collider that leaves the
/// world and comes back starts afresh. Delivering the beginnings is the caller's business.
class ContactTracker {
 public:
  ContactTracker();

  /// Collects this step's touching pairs from the dispatcher's manifolds and works out the
  /// beginnings; clears the manifolds of pairs without a collision response.
  void collect(btCollisionDispatcher& dispatcher);
  /// The beginnings found by the last collect(), in the order of their pair keys; valid until
  /// the next collect() or clearBegins().
  std::span<const ContactBegin> begins() const { return begins_; }
  /// Forgets the beginnings once they have been delivered.
  void clearBegins() { begins_.clear(); }
  /// Whether a collider of one object touched (or overlapped) one of the other after the last
  /// collect(), manifolds already cleared included.
  bool touched(const btCollisionObject* o0, const btCollisionObject* o1) const;

 private:
  /// One collider pair touching (or overlapping) during a step; `a` has the lower id.
  struct PairContact {
    std::uint64_t key = 0;
    ColliderEntry* a = nullptr;
    ColliderEntry* b = nullptr;
    bool trigger = false;
    int count = 0;
    ContactPoint points[Collision::kMaxContacts];  ///< normals point from b towards a
    Vec3 velA{0.f};
    Vec3 velB{0.f};
  };

  void addPoint(const btPersistentManifold& m, const btManifoldPoint& p);
  void carry(const btCollisionObject* o0, const btCollisionObject* o1);
  /// A solid pair that touched after the previous step and still has points: it is kept as
  /// touching without reading its points again (they matter only for a beginning). False when
  /// the manifold's pair is new, a trigger, or not one of the world's colliders.
  bool keepTouching(const btPersistentManifold& m);

  std::vector<PairContact> current_;
  std::vector<std::uint64_t> previousKeys_;
  std::vector<std::uint64_t> currentKeys_;
  std::vector<ContactBegin> begins_;
};

}  // namespace eng::physics_detail
