#pragma once
// Private to engine/physics: which collider pairs touch, step by step.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/physics/detail/BulletCommon.h"
#include "engine/physics/detail/ColliderEntry.h"
#include "engine/physics/detail/ContactBegin.h"
#include "engine/physics/detail/PairKeys.h"

namespace eng::physics_detail {

/// Reads the manifolds after each step and finds the pairs of colliders that began to touch
/// (or overlap): a pair that touched after the previous step is not a beginning. Pairs are
/// keyed by pairKey() of the colliders' world-entry ids, so a collider that leaves the world
/// and comes back starts afresh. Delivering the beginnings is the caller's business.
///
/// Pairs that are out of the broadphase because both sides rest, or one rests on the static
/// world, are *held*: they keep the state they had when they left it (hold()) until one side
/// wakes or leaves (release()).
class ContactTracker {
 public:
  ContactTracker();

  /// Once per step, after the step: collects this step's touching pairs from the dispatcher's
  /// manifolds and the held pairs, and works out the beginnings; clears the manifolds of pairs
  /// without a collision response.
  void collect(btCollisionDispatcher& dispatcher);
  /// The beginnings found by the last collect(), in the order of their pair keys; valid until
  /// the next collect() or clearBegins().
  std::span<const ContactBegin> begins() const { return begins_; }
  /// Forgets the beginnings once they have been delivered.
  void clearBegins() { begins_.clear(); }
  /// The keys of the pairs touching after the last collect(), sorted.
  std::span<const std::uint64_t> touchingKeys() const { return previousKeys_; }
  /// Whether a collider of one object touched (or overlapped) one of the other after the last
  /// collect(), manifolds already cleared included.
  bool touched(const btCollisionObject* o0, const btCollisionObject* o1) const;

  /// The two objects' pair is about to leave the broadphase (a side went to rest): the
  /// collider pairs of theirs touching after the last collect() stay touching.
  void hold(const btCollisionObject* o0, const btCollisionObject* o1);
  /// The object is back in the broadphase pairs, or leaves the world: its held pairs are
  /// tested (or dropped) again like any other.
  void release(const btCollisionObject* o);
  /// The collider leaves the world: its held pairs go.
  void releaseId(std::uint32_t id);

 private:
  /// One collider pair read during a step; `a` has the lower id.
  struct Reading {
    std::uint64_t key = 0;
    ColliderEntry* a = nullptr;
    ColliderEntry* b = nullptr;
    bool trigger = false;
    int count = 0;
    ContactPoint points[Collision::kMaxContacts];  ///< normals point from b towards a
    Vec3 velA{0.f};
    Vec3 velB{0.f};
  };

  /// The one place a pair is recorded as touching in this step; whether it started touching
  /// follows from the keys alone (startedTouching()).
  void touch(std::uint64_t key) { currentKeys_.push_back(key); }
  void addPoint(const btPersistentManifold& m, const btManifoldPoint& p);
  /// Touches every collider pair of the two objects that touched after the previous step.
  void carry(const btCollisionObject* o0, const btCollisionObject* o1);
  /// A solid pair that touched after the previous step and still has points: it is kept as
  /// touching without reading its points again (they matter only for a beginning). False when
  /// the manifold's pair is new, a trigger, or not one of the world's colliders.
  bool keepTouching(const btPersistentManifold& m);

  std::vector<Reading> readings_;
  std::vector<std::uint64_t> previousKeys_;
  std::vector<std::uint64_t> currentKeys_;
  std::vector<std::uint64_t> held_;  ///< sorted
  std::vector<std::uint64_t> mergedKeys_;
  std::vector<std::uint64_t> begunKeys_;
  std::vector<ContactBegin> begins_;
};

}  // namespace eng::physics_detail
