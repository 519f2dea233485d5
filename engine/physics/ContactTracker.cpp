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

/// The collider behind one end of a manifold point, when it is one of the world's colliders.
ColliderEntry* inWorld(const btCollisionObject* o, int index) {
  ColliderEntry* c = colliderOf(o, index);
  return c && c->kind != ColliderEntry::Kind::None ? c : nullptr;
}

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
      if (a == 0 || b == 0 || a == b) continue;
      f(pairKey(a, b));
    }
}

bool contains(const std::vector<std::uint64_t>& sorted, std::uint64_t key) {
  return std::binary_search(sorted.begin(), sorted.end(), key);
}

}  // namespace

ContactTracker::ContactTracker() {
  readings_.reserve(1024);
  previousKeys_.reserve(2048);
  currentKeys_.reserve(2048);
  held_.reserve(2048);
  mergedKeys_.reserve(4096);
  begunKeys_.reserve(256);
  begins_.reserve(256);
}

void ContactTracker::addPoint(const btPersistentManifold& m, const btManifoldPoint& p) {
  ColliderEntry* c0 = inWorld(m.getBody0(), p.m_index0);
  ColliderEntry* c1 = inWorld(m.getBody1(), p.m_index1);
  if (!c0 || !c1 || c0 == c1) return;
  const bool trigger = c0->trigger || c1->trigger;
  // A trigger counts real overlap only; a solid pair counts Bullet's touching points.
  if (trigger && p.getDistance() > 0.f) return;
  // normalWorldOnB points from body 1 towards body 0.
  Vec3 n = toVec(p.m_normalWorldOnB);
  ColliderEntry* a = c0;
  ColliderEntry* b = c1;
  if (c1->id < c0->id) {
    std::swap(a, b);
    n = -n;
  }
  const std::uint64_t key = pairKey(a->id, b->id);
  Reading* r = nullptr;
  for (std::size_t i = readings_.size(); i-- > 0;) {
    if (readings_[i].key == key) {
      r = &readings_[i];
      break;
    }
    if (readings_.size() - i > 4) break;  // same pairs come in runs; merged later anyway
  }
  if (!r) {
    touch(key);
    r = &readings_.emplace_back();
    r->key = key;
    r->a = a;
    r->b = b;
    r->trigger = trigger;
    r->velA = velocityOf(*a);
    r->velB = velocityOf(*b);
  }
  if (r->count < Collision::kMaxContacts) {
    ContactPoint& cp = r->points[r->count++];
    cp.point = toVec((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
    cp.normal = n;
  }
}

void ContactTracker::collect(btCollisionDispatcher& dispatcher) {
  readings_.clear();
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
    if (!noResponse && pts > 0 && keepTouching(*m)) continue;
    for (int j = 0; j < pts; ++j) addPoint(*m, m->getContactPoint(j));
    if (noResponse) m->clearManifold();
  }
  sortUnique(currentKeys_);
  // Held pairs (out of the broadphase) touch on; both lists are sorted.
  if (!held_.empty()) {
    mergedKeys_.clear();
    std::set_union(currentKeys_.begin(), currentKeys_.end(), held_.begin(), held_.end(),
                   std::back_inserter(mergedKeys_));
    currentKeys_.swap(mergedKeys_);
  }
  startedTouching(previousKeys_, currentKeys_, begunKeys_);

  begins_.clear();
  for (std::uint64_t key : begunKeys_) {
    // A pair only starts touching through a reading: kept and held pairs touched before.
    // Several manifolds of one pair (compound children) make one beginning, in manifold order.
    const Reading* pc = nullptr;
    ContactBegin* b = nullptr;
    for (const Reading& r : readings_) {
      if (r.key != key) continue;
      if (!pc) {
        pc = &r;
        b = &begins_.emplace_back();
        b->count = 0;
      }
      for (int k = 0; k < r.count && b->count < Collision::kMaxContacts; ++k)
        b->points[b->count++] = r.points[k];
    }
    if (!pc) continue;
    b->a = pc->a->collider;
    b->b = pc->b->collider;
    b->bodyA = pc->a->body ? pc->a->body->rb : nullptr;
    b->bodyB = pc->b->body ? pc->b->body->rb : nullptr;
    b->bodyObjA = b->bodyA && &b->bodyA->gameObject() != &b->a->gameObject()
                      ? &b->bodyA->gameObject()
                      : nullptr;
    b->bodyObjB = b->bodyB && &b->bodyB->gameObject() != &b->b->gameObject()
                      ? &b->bodyB->gameObject()
                      : nullptr;
    b->trigger = pc->trigger;
    b->velA = pc->velA;
    b->velB = pc->velB;
  }
  previousKeys_.swap(currentKeys_);
}

bool ContactTracker::keepTouching(const btPersistentManifold& m) {
  // Most objects carry one collider, whose id is on the object itself. Both sides have a
  // collision response here, so neither is a trigger.
  const std::uint32_t id0 = soleColliderId(*m.getBody0()), id1 = soleColliderId(*m.getBody1());
  if (id0 != 0 && id1 != 0) {
    const std::uint64_t key = pairKey(id0, id1);
    if (!contains(previousKeys_, key)) return false;
    touch(key);
    return true;
  }
  const btManifoldPoint& p = m.getContactPoint(0);
  const ColliderEntry* c0 = inWorld(m.getBody0(), p.m_index0);
  const ColliderEntry* c1 = inWorld(m.getBody1(), p.m_index1);
  if (!c0 || !c1 || c0 == c1 || c0->trigger || c1->trigger) return false;
  const std::uint64_t key = pairKey(c0->id, c1->id);
  if (!contains(previousKeys_, key)) return false;
  touch(key);
  return true;
}

void ContactTracker::carry(const btCollisionObject* o0, const btCollisionObject* o1) {
  forEachPairKey(o0, o1, [this](std::uint64_t key) {
    if (contains(previousKeys_, key)) touch(key);
  });
}

bool ContactTracker::touched(const btCollisionObject* o0, const btCollisionObject* o1) const {
  bool found = false;
  forEachPairKey(o0, o1, [this, &found](std::uint64_t key) {
    if (!found && contains(previousKeys_, key)) found = true;
  });
  return found;
}

void ContactTracker::hold(const btCollisionObject* o0, const btCollisionObject* o1) {
  forEachPairKey(o0, o1, [this](std::uint64_t key) {
    if (!contains(previousKeys_, key)) return;
    const auto it = std::lower_bound(held_.begin(), held_.end(), key);
    if (it == held_.end() || *it != key) held_.insert(it, key);
  });
}

void ContactTracker::release(const btCollisionObject* o) {
  const Side s(o);
  for (std::size_t i = 0; i < s.count; ++i) releaseId(s.first[i]->id);
}

void ContactTracker::releaseId(std::uint32_t id) {
  if (id == 0 || held_.empty()) return;
  std::erase_if(held_, [id](std::uint64_t k) { return lowerId(k) == id || higherId(k) == id; });
}

}  // namespace eng::physics_detail
