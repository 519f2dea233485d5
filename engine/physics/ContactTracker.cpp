/*
 * Turns Bullet's contact manifolds into the list of collider pairs that began to touch in a step.
 * collect gathers points per pair through addPoint, merges them and compares their keys with those
 * of the previous step. A key holds both entry ids with the smaller in the upper half, so it does
 * not depend on Bullet's order. Pairs already touching or not tested pass on only their key,
 * through keepTouching and carry. touched answers from the keys the last collect left behind.
 */
#include "engine/physics/detail/ContactTracker.h"

#include <algorithm>

#include "engine/physics/detail/BodyEntry.h"
#include "engine/physics/detail/Placement.h"
#include "engine/scene/GameObject.h"

namespace eng::physics_detail {

namespace {

Vec3 velocityOf(const ColliderEntry& e) {
  if (e.body) {
    // The velocity from before the step is used, because solving the contact may already have
    // changed the current one.
    if (e.body->mode == BodyMode::Dynamic) return e.body->preVelocity;
    return toVec(e.body->body->getLinearVelocity());
  }
  return toVec(e.object->getLinearVelocity());
}

}  // namespace

ContactTracker::ContactTracker() {
  current_.reserve(1024);
  previousKeys_.reserve(2048);
  currentKeys_.reserve(2048);
  begins_.reserve(256);
}

// Adds one contact point to the record of its collider pair, making the record if needed. The
// velocities are taken once, with the pair's first point.
void ContactTracker::addPoint(const btPersistentManifold& m, const btManifoldPoint& p) {
  ColliderEntry* c0 = colliderOf(m.getBody0(), p.m_index0);
  ColliderEntry* c1 = colliderOf(m.getBody1(), p.m_index1);
  if (!c0 || !c1 || c0 == c1 || c0->kind == ColliderEntry::Kind::None ||
      c1->kind == ColliderEntry::Kind::None)
    return;
  const bool trigger = c0->trigger || c1->trigger;
  // A trigger counts real overlap only; a solid pair counts Bullet's touching points.
  if (trigger && p.getDistance() > 0.f) return;
  // normalWorldOnB points from body 1 towards body 0.
  Vec3 n = toVec(p.m_normalWorldOnB);
  ColliderEntry* a = c0;
  ColliderEntry* b = c1;
  // The lower id becomes a, and the normal is turned so that it points towards a. With ids 7 and 3
  // the sides swap and the key is 3 in the upper half, 7 in the lower.
  if (c1->id < c0->id) {
    std::swap(a, b);
    n = -n;
  }
  const std::uint64_t key = (static_cast<std::uint64_t>(a->id) << 32) | b->id;
  PairContact* pc = nullptr;
  // Searches only the last five records. An older record of the same pair is missed and a second
  // one made, which collect merges.
  for (std::size_t i = current_.size(); i-- > 0;) {
    if (current_[i].key == key) {
      pc = &current_[i];
      break;
    }
    if (current_.size() - i > 4) break;  // same pairs come in runs; merged later anyway
  }
  if (!pc) {
    current_.emplace_back();
    pc = &current_.back();
    pc->key = key;
    pc->a = a;
    pc->b = b;
    pc->trigger = trigger;
    pc->velA = velocityOf(*a);
    pc->velB = velocityOf(*b);
  }
  // Points beyond the maximum are dropped, but the pair itself still counts.
  if (pc->count < Collision::kMaxContacts) {
    ContactPoint& cp = pc->points[pc->count++];
    cp.point = toVec((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
    cp.normal = n;
  }
}

void ContactTracker::collect(btCollisionDispatcher& dispatcher) {
  current_.clear();
  currentKeys_.clear();
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    // Pairs without a collision response (triggers, or two objects moved by code) keep stale
    // points in their manifolds after they part; they are read fresh every step and cleared.
    const bool noResponse = !o0->hasContactResponse() || !o1->hasContactResponse() ||
                            (o0->isStaticOrKinematicObject() && o1->isStaticOrKinematicObject());
    if (noResponse && !o0->isActive() && !o1->isActive()) {
      // Neither side was tested this step (a body asleep in a static trigger): unchanged.
      carry(o0, o1);
      continue;
    }
    const int pts = m->getNumContacts();
    // Only beginnings are reported, so a solid pair that touched before needs no points; its key
    // alone is carried on.
    if (!noResponse && pts > 0 && keepTouching(*m)) continue;
    for (int j = 0; j < pts; ++j) addPoint(*m, m->getContactPoint(j));
    if (noResponse) m->clearManifold();
  }
  // Sorting brings equal keys together for the merge and gives the order that the comparison with
  // previousKeys_ relies on.
  std::sort(current_.begin(), current_.end(),
            [](const PairContact& x, const PairContact& y) { return x.key < y.key; });
  // Merge duplicate pairs (several manifolds of one pair).
  std::size_t w = 0;
  // Compacts in place: w is the next free slot, so keys 5, 5, 9 end as two records. Points are
  // added up to the maximum; three and three make four.
  for (std::size_t r = 0; r < current_.size(); ++r) {
    if (w > 0 && current_[w - 1].key == current_[r].key) {
      PairContact& d = current_[w - 1];
      for (int k = 0; k < current_[r].count && d.count < Collision::kMaxContacts; ++k)
        d.points[d.count++] = current_[r].points[k];
      continue;
    }
    if (w != r) current_[w] = current_[r];
    ++w;
  }
  current_.resize(w);
  // Beginnings: pairs touching now that did not touch after the previous step.
  begins_.clear();
  // Both lists are sorted, so p only moves forward. With previous keys 3 and 7 and current keys 5
  // and 7, pair 5 is new and 7 is not.
  std::size_t p = 0;
  for (const PairContact& pc : current_) {
    currentKeys_.push_back(pc.key);
    while (p < previousKeys_.size() && previousKeys_[p] < pc.key) ++p;
    if (p < previousKeys_.size() && previousKeys_[p] == pc.key) continue;
    ContactBegin b;
    b.a = pc.a->collider;
    b.b = pc.b->collider;
    b.bodyA = pc.a->body ? pc.a->body->rb : nullptr;
    b.bodyB = pc.b->body ? pc.b->body->rb : nullptr;
    // Set only when the body sits on another object than the collider; null otherwise.
    b.bodyObjA =
        b.bodyA && &b.bodyA->gameObject() != &b.a->gameObject() ? &b.bodyA->gameObject() : nullptr;
    b.bodyObjB =
        b.bodyB && &b.bodyB->gameObject() != &b.b->gameObject() ? &b.bodyB->gameObject() : nullptr;
    b.trigger = pc.trigger;
    b.count = pc.count;
    for (int k = 0; k < pc.count; ++k) b.points[k] = pc.points[k];
    b.velA = pc.velA;
    b.velB = pc.velB;
    begins_.push_back(b);
  }
  // carry and keepTouching append keys in manifold order, perhaps more than once, while the next
  // step's binary searches need them sorted.
  std::sort(currentKeys_.begin(), currentKeys_.end());
  currentKeys_.erase(std::unique(currentKeys_.begin(), currentKeys_.end()), currentKeys_.end());
  previousKeys_.swap(currentKeys_);
}

// Looks up the pair of the manifold's first point among the previous keys. True means its key is
// recorded and the points can be skipped; triggers always return false.
bool ContactTracker::keepTouching(const btPersistentManifold& m) {
  const btManifoldPoint& p = m.getContactPoint(0);
  const ColliderEntry* c0 = colliderOf(m.getBody0(), p.m_index0);
  const ColliderEntry* c1 = colliderOf(m.getBody1(), p.m_index1);
  if (!c0 || !c1 || c0 == c1 || c0->kind == ColliderEntry::Kind::None ||
      c1->kind == ColliderEntry::Kind::None || c0->trigger || c1->trigger)
    return false;
  const std::uint32_t a = std::min(c0->id, c1->id), b = std::max(c0->id, c1->id);
  const std::uint64_t key = (static_cast<std::uint64_t>(a) << 32) | b;
  if (!std::binary_search(previousKeys_.begin(), previousKeys_.end(), key)) return false;
  currentKeys_.push_back(key);
  return true;
}

namespace {

/// The colliders behind one side of a manifold: a collider's own object, or a body's solid
/// children.
struct Side {
  ColliderEntry* single = nullptr;
  ColliderEntry* const* first = nullptr;
  std::size_t count = 0;
  explicit Side(const btCollisionObject* o) {
    if (o->getUserIndex() == kTagCollider) {
      single = static_cast<ColliderEntry*>(o->getUserPointer());
      // Points into this Side itself, so a copy would still refer to the original. An object with
      // neither tag keeps a count of 0 and yields no pairs.
      first = &single;
      count = 1;
    } else if (o->getUserIndex() == kTagBody) {
      const auto* be = static_cast<const BodyEntry*>(o->getUserPointer());
      first = be->children.data();
      count = be->children.size();
    }
  }
};

/// Calls `f(key)` for every collider pair of the two sides.
template <typename F>
void forEachPairKey(const btCollisionObject* o0, const btCollisionObject* o1, F&& f) {
  const Side s0(o0), s1(o1);
  for (std::size_t i = 0; i < s0.count; ++i)
    for (std::size_t j = 0; j < s1.count; ++j) {
      const std::uint32_t a = s0.first[i]->id, b = s1.first[j]->id;
      // An id of 0 belongs to a detached collider.
      if (a == 0 || b == 0 || a == b) continue;
      f(a < b ? (static_cast<std::uint64_t>(a) << 32) | b
              : (static_cast<std::uint64_t>(b) << 32) | a);
    }
}

}  // namespace

// Passes on just those pairs that touched before, so an untested pair neither ends now nor begins
// again when it is next tested.
void ContactTracker::carry(const btCollisionObject* o0, const btCollisionObject* o1) {
  forEachPairKey(o0, o1, [this](std::uint64_t key) {
    if (std::binary_search(previousKeys_.begin(), previousKeys_.end(), key))
      currentKeys_.push_back(key);
  });
}

// Tells whether any collider pair of the two objects was touching at the last collect;
// previousKeys_ holds that step's keys since the swap.
bool ContactTracker::touched(const btCollisionObject* o0, const btCollisionObject* o1) const {
  bool found = false;
  forEachPairKey(o0, o1, [this, &found](std::uint64_t key) {
    if (!found && std::binary_search(previousKeys_.begin(), previousKeys_.end(), key)) found = true;
  });
  return found;
}

}  // namespace eng::physics_detail
