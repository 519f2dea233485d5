/*
 * Mirrors Collider and RigidBody components as Bullet objects in one dynamics world.
 * refreshCollider and refreshBody compare what a component needs with what its entry holds; attach
 * and detach then move a collider between standing alone, being a child shape of a body's
 * compound, and being a trigger carried by a body. A change to a body's colliders goes through
 * rebuildBody, which recomputes centre of mass and poses, and then configureBody for mass and
 * inertia. The second half lets still bodies rest outside the normal pair search and wakes them
 * when something stirs them. Entries hang on the component's handle until released, and the lists
 * bodies, standalone and triggers store each entry's own position in it, so removal reorders them.
 */
#include "engine/physics/detail/BodyRegistry.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/detail/ContactTracker.h"
#include "engine/physics/detail/Placement.h"
#include "engine/scene/GameObject.h"

namespace eng::physics_detail {

namespace {

// Removes in constant time by moving the last entry into the gap: taking a out of [a, b, c] leaves
// [c, b] with c.listIndex 0. The entry's own index is cleared last, because when it is itself the
// last one the line before has just written i into it.
void removeFromList(std::vector<ColliderEntry*>& list, ColliderEntry& e) {
  const int i = e.listIndex;
  ColliderEntry* last = list.back();
  list[static_cast<std::size_t>(i)] = last;
  last->listIndex = i;
  list.pop_back();
  e.listIndex = -1;
}

}  // namespace

BodyRegistry::BodyRegistry(btDiscreteDynamicsWorld& world, ContactTracker& contacts)
    : world_(world), contacts_(contacts) {
  toWake_.reserve(64);
  nearby_.reserve(64);
  bodies.reserve(512);
  standalone.reserve(512);
  triggers.reserve(64);
}

// Takes the objects out of the world without deleting entries, which is done by releaseCollider
// and releaseBody. Child colliders need no step here, since their shapes live inside a body's
// compound.
BodyRegistry::~BodyRegistry() {
  // Components normally release themselves first; whatever is left goes now.
  for (BodyEntry* be : bodies)
    if (be->inWorld) world_.removeRigidBody(be->body);
  for (ColliderEntry* e : standalone) world_.removeRigidBody(e->object);
  for (ColliderEntry* e : triggers) world_.removeRigidBody(e->object);
}

// Creates the entry on first use and keeps it in the component's handle, so a null handle means
// the collider was never registered or has been released.
ColliderEntry& BodyRegistry::entryOf(Collider& c) {
  if (!c.handle) c.handle = new ColliderEntry(c);
  return *static_cast<ColliderEntry*>(c.handle);
}

BodyEntry& BodyRegistry::entryOf(RigidBody& b) {
  if (!b.handle) {
    auto* be = new BodyEntry(b);
    be->mode = modeOf(b);
    b.handle = be;
  }
  return *static_cast<BodyEntry*>(b.handle);
}

// The nearest enabled body wins, starting at the collider's own object and going up. A body
// without a handle is passed over, so a collider may first join a higher body or stand alone;
// refreshBody moves it when the nearer body enters the world.
BodyEntry* BodyRegistry::findBody(Collider& c) {
  for (Transform* t = &c.transform(); t; t = t->parent()) {
    RigidBody* rb = t->gameObject().getComponent<RigidBody>();
    if (rb && rb->enabled() && rb->handle) return static_cast<BodyEntry*>(rb->handle);
  }
  return nullptr;
}

// Can be called at any time: it works out where the collider belongs now and does nothing when
// that is where it already is. A collider that no longer participates is detached but keeps its
// entry.
void BodyRegistry::refreshCollider(Collider& c) {
  ColliderEntry& e = entryOf(c);
  if (!participates(c)) {
    if (e.kind != ColliderEntry::Kind::None) detach(e);
    return;
  }
  BodyEntry* b = findBody(c);
  const auto k =
      !b ? ColliderEntry::Kind::Standalone
         : (c.isTrigger ? ColliderEntry::Kind::AttachedTrigger : ColliderEntry::Kind::Child);
  // The trigger flag is compared on its own because a standalone collider stays Standalone when
  // isTrigger flips, yet its collision flags must be set again.
  if (e.kind == k && e.body == b && e.trigger == c.isTrigger) return;
  if (e.kind != ColliderEntry::Kind::None) detach(e);
  attach(e, k, b);
}

// Expects a detached entry. The kind, id and trigger flag are set first because addOwnObject reads
// them, and a carried trigger must have its object before rebuildBody places it.
void BodyRegistry::attach(ColliderEntry& e, ColliderEntry::Kind k, BodyEntry* b) {
  e.kind = k;
  e.body = b;
  e.id = nextId_++;
  e.trigger = e.collider->isTrigger;
  GameObject& obj = e.collider->gameObject();
  // Always a fresh shape: the authored sizes may have changed while out of the world_.
  buildShape(e, lossyScale(obj.transform()));
  if (k == ColliderEntry::Kind::Standalone) {
    e.sig = chainSig(&obj.transform(), nullptr);
    const btTransform w = shapeWorld(e);
    addOwnObject(e, &w);
    e.placed = true;
    e.listIndex = static_cast<int>(standalone.size());
    standalone.push_back(&e);
    return;
  }
  GameObject& bodyObj = b->rb->gameObject();
  e.sig = chainSig(&obj.transform(), &bodyObj.transform());
  // Counts the colliders that sit on other objects than the body's own; detach takes it back with
  // the same test.
  if (&obj != &bodyObj) ++b->remote;
  if (k == ColliderEntry::Kind::Child) {
    // The index must be the same in the compound and in children, since rebuildBody and
    // configureBody walk both side by side. The identity transform is a placeholder that
    // rebuildBody replaces.
    e.childIndex = b->compound->getNumChildShapes();
    b->compound->addChildShape(btTransform::getIdentity(), e.shape);
    b->children.push_back(&e);
  } else {
    b->triggers.push_back(&e);
    const btTransform w = shapeWorld(e);
    addOwnObject(e, &w);
    e.listIndex = static_cast<int>(triggers.size());
    triggers.push_back(&e);
  }
  rebuildBody(*b);
}

// The entry must be attached: with kind None there is no body to work on below. Kind, body and id
// are cleared first, so the next attach starts fresh under a new id.
void BodyRegistry::detach(ColliderEntry& e) {
  const auto k = e.kind;
  BodyEntry* b = e.body;
  e.kind = ColliderEntry::Kind::None;
  e.body = nullptr;
  contacts_.releaseId(e.id);
  e.id = 0;
  if (k == ColliderEntry::Kind::Standalone) {
    removeOwnObject(e);
    removeFromList(standalone, e);
    return;
  }
  if (&e.collider->gameObject() != &b->rb->gameObject()) --b->remote;
  if (k == ColliderEntry::Kind::Child) {
    // What lies on the body may have lain on this shape; its bounds are still the old ones.
    if (b->inWorld) wakeAround(*b->body);
    // Bullet removes a child shape by moving the last one into its place, so children does the
    // same. Removing index 0 from [a, b, c] gives [c, b] in both, and c takes childIndex 0.
    const int i = e.childIndex;
    b->compound->removeChildShapeByIndex(i);
    ColliderEntry* last = b->children.back();
    b->children[static_cast<std::size_t>(i)] = last;
    last->childIndex = i;
    b->children.pop_back();
    e.childIndex = -1;
  } else {
    removeOwnObject(e);
    removeFromList(triggers, e);
    b->triggers.erase(std::find(b->triggers.begin(), b->triggers.end(), &e));
  }
  rebuildBody(*b);
}

// Puts a standalone collider or a carried trigger in the world as a massless rigid body. The
// object is made once and reused on later attaches, so shape, flags, velocity and id are all set
// again. A null pose keeps the transform the object already has.
void BodyRegistry::addOwnObject(ColliderEntry& e, const btTransform* pose) {
  if (!e.object) {
    btRigidBody::btRigidBodyConstructionInfo ci(0.f, nullptr, e.shape, btVector3(0, 0, 0));
    e.object = new btRigidBody(ci);
    e.object->setUserPointer(&e);
    e.object->setUserIndex(kTagCollider);
  }
  e.object->setCollisionShape(e.shape);
  int flags = e.object->getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                btCollisionObject::CF_NO_CONTACT_RESPONSE);
  // Something that moves must be kinematic, not static. The flags have to be final before
  // addRigidBody, because Bullet decides there whether the body goes into its list of non-static
  // ones.
  const bool moving = e.kind == ColliderEntry::Kind::AttachedTrigger || e.moved;
  flags |= moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (e.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  e.object->setCollisionFlags(flags);
  e.object->setLinearVelocity(btVector3(0, 0, 0));
  e.object->setAngularVelocity(btVector3(0, 0, 0));
  if (pose) {
    e.object->setWorldTransform(*pose);
    e.object->setInterpolationWorldTransform(*pose);
  }
  setSoleColliderId(*e.object, e.id);
  const int g = groupOf(e);
  world_.addRigidBody(e.object, g, groupMask(g));
  e.object->forceActivationState(moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
}

void BodyRegistry::removeOwnObject(ColliderEntry& e) {
  setSoleColliderId(*e.object, 0);
  world_.removeRigidBody(e.object);
}

// Does nothing when the body is already in or out as wanted. Entering adds the body first, so that
// the colliders adopted afterwards join one that is in the world.
void BodyRegistry::refreshBody(RigidBody& rb) {
  BodyEntry& be = entryOf(rb);
  const bool want = participates(rb);
  if (want == be.inWorld) return;
  if (want) {
    addBodyToWorld(be);
    // Colliders below may have belonged to an ancestor's body or stood alone until now.
    adoptSubtree(rb.gameObject());
    return;
  }
  removeBodyFromWorld(be);
  // Its colliders go elsewhere (or leave the world with it).
  while (!be.children.empty() || !be.triggers.empty()) {
    // The loop ends only because refreshCollider does not give the collider back to this body:
    // either findBody no longer picks it or the collider itself no longer participates.
    ColliderEntry* e = !be.children.empty() ? be.children.back() : be.triggers.back();
    detach(*e);
    refreshCollider(*e->collider);
  }
}

// Walks the whole subtree, past nested bodies too; their colliders find the same nearest body
// again and stay put. Colliders without a handle are left for their own first refresh.
void BodyRegistry::adoptSubtree(GameObject& o) {
  for (std::size_t i = 0; i < o.components().size(); ++i)
    if (auto* c = dynamic_cast<Collider*>(o.components()[i].get()); c && c->handle)
      refreshCollider(*c);
  for (std::size_t i = 0; i < o.transform().childCount(); ++i)
    adoptSubtree(o.transform().child(i)->gameObject());
}

// inWorld is still false during rebuildBody, which therefore leaves mass and broadphase alone;
// configureBody then sets mass and flags before Bullet receives the body.
void BodyRegistry::addBodyToWorld(BodyEntry& be) {
  be.mode = modeOf(*be.rb);
  rebuildBody(be);  // pose and shapes from the current Transforms
  configureBody(be, true);
  const int g = groupOf(be.mode);
  world_.addRigidBody(be.body, g, groupMask(g));
  be.inWorld = true;
  be.placed = true;
  be.listIndex = static_cast<int>(bodies.size());
  bodies.push_back(&be);
}

// Takes the body out but leaves its colliders attached; refreshBody and releaseBody empty it
// afterwards. Neighbours are woken first, while the body still has a broadphase proxy to search
// around.
void BodyRegistry::removeBodyFromWorld(BodyEntry& be) {
  RigidBody& rb = *be.rb;
  // What rested on it must fall.
  wakeAround(*be.body);
  if (be.resting) {
    // The body is leaving, so no pairs are looked up for it. It lay still, so it comes back with
    // no velocity.
    endRest(be, false);
    rb.pendingVelocity_ = Vec3(0.f);
    rb.pendingAngular_ = Vec3(0.f);
  } else if (be.mode == BodyMode::Dynamic) {
    // Kept for when the body comes back.
    rb.pendingVelocity_ = toVec(be.body->getLinearVelocity());
    rb.pendingAngular_ = toVec(be.body->getAngularVelocity());
  }
  world_.removeRigidBody(be.body);
  be.inWorld = false;
  const int i = be.listIndex;
  BodyEntry* last = bodies.back();
  bodies[static_cast<std::size_t>(i)] = last;
  last->listIndex = i;
  bodies.pop_back();
  be.listIndex = -1;
}

// Applies changed settings of the component. For a body outside the world only the mode is noted,
// as addBodyToWorld configures it on entry.
void BodyRegistry::reconfigureBody(RigidBody& rb) {
  BodyEntry& be = entryOf(rb);
  if (!be.inWorld) {
    be.mode = modeOf(rb);
    return;
  }
  const BodyMode m = modeOf(rb);
  if (m != be.mode) {
    // The kind of body changes its collision group: leave and re-enter the world_.
    const bool wasDynamic = be.mode == BodyMode::Dynamic;
    // Saved for configureBody, which takes the starting velocity from the pending values when a
    // body enters as dynamic. A body turned kinematic ignores them.
    if (wasDynamic) {
      rb.pendingVelocity_ = toVec(be.body->getLinearVelocity());
      rb.pendingAngular_ = toVec(be.body->getAngularVelocity());
    }
    // The entry stays in bodies, so listIndex remains valid. Bullet drops the proxy here, so
    // ending a rest in configureBody finds no filter or pairs to restore.
    world_.removeRigidBody(be.body);
    be.inWorld = false;
    be.mode = m;
    rebuildBody(be);
    configureBody(be, true);
    const int g = groupOf(m);
    world_.addRigidBody(be.body, g, groupMask(g));
    be.inWorld = true;
    return;
  }
  configureBody(be, false);
}

// With entering, a dynamic body starts from the pending velocities; without it, the body keeps the
// velocity it has. Both ways end a rest and restart the stillness count.
void BodyRegistry::configureBody(BodyEntry& be, bool entering) {
  RigidBody& rb = *be.rb;
  btRigidBody& body = *be.body;
  // Configuring from the component undoes a rest: the body is simulated again.
  if (be.resting) endRest(be, true);
  be.still = StillCount{};
  int flags = body.getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  // Keeps Bullet from overwriting the gravity set by applyGravity with the world's own when the
  // body is added.
  body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  if (be.mode == BodyMode::Dynamic) {
    // Bullet treats a mass of zero as static, so a dynamic body gets at least a tiny mass.
    const float mass = rb.mass > 1e-6f ? rb.mass : 1e-6f;
    // Inertia: each shape's own, moved to the centre of mass; mass shared by volume.
    float totalVolume = 0.f;
    for (ColliderEntry* c : be.children) totalVolume += std::max(c->volume, 1e-9f);
    btVector3 inertia(0, 0, 0);
    for (int i = 0; i < be.compound->getNumChildShapes(); ++i) {
      ColliderEntry* c = be.children[static_cast<std::size_t>(i)];
      const float m = mass * std::max(c->volume, 1e-9f) / totalVolume;
      btVector3 li(0, 0, 0);
      c->shape->calculateLocalInertia(m, li);
      const btVector3 d = be.compound->getChildTransform(i).getOrigin();
      const btVector3 d2 = d * d;
      const float dd = d2.x() + d2.y() + d2.z();
      // Parallel axis theorem. Two shapes of equal volume at x = 1 and x = -1 in a body of mass 4
      // get m = 2; d2 is (1, 0, 0) and dd is 1, so each adds (0, 2, 2) to its own inertia. With no
      // shapes the inertia stays zero, which Bullet takes as a body that torque cannot turn.
      inertia += li + m * btVector3(dd - d2.x(), dd - d2.y(), dd - d2.z());
    }
    body.setCollisionFlags(flags);
    body.setMassProps(mass, inertia);
    body.updateInertiaTensor();
    const int c = rb.constraints();
    body.setLinearFactor(toBt(factorOf(c, kFreezePositionX, kFreezePositionY, kFreezePositionZ)));
    body.setAngularFactor(toBt(factorOf(c, kFreezeRotationX, kFreezeRotationY, kFreezeRotationZ)));
    // Bullet scales velocity by (1 - damping)^dt, so this damping gives a decay of exp(-drag *
    // dt). Drag 1 becomes about 0.632 and leaves about 37% of the speed after one second. Negative
    // drag counts as none.
    body.setDamping(1.f - std::exp(-std::max(rb.drag, 0.f)),
                    1.f - std::exp(-std::max(rb.angularDrag, 0.f)));
    if (entering) {
      // Forced, because a plain state change is ignored while the state is DISABLE_DEACTIVATION,
      // which a body that was kinematic still has.
      body.forceActivationState(ACTIVE_TAG);
      body.setLinearVelocity(toBt(rb.pendingVelocity_) * body.getLinearFactor());
      body.setAngularVelocity(toBt(rb.pendingAngular_) * body.getAngularFactor());
    } else {
      body.activate(true);
      // The factors scale later forces and impulses but not the speed already there; without this,
      // a body would keep drifting along an axis that has just been frozen.
      body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
      body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
    }
  } else {
    // Mass zero makes Bullet raise the static flag. The next line writes the flags without it, so
    // the order matters: swapped, the body would stay marked static.
    body.setMassProps(0.f, btVector3(0, 0, 0));
    body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
    body.setLinearFactor(btVector3(1, 1, 1));
    body.setAngularFactor(btVector3(1, 1, 1));
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.forceActivationState(DISABLE_DEACTIVATION);
  }
  be.mass = rb.mass;
  be.drag = rb.drag;
  be.angularDrag = rb.angularDrag;
  applyGravity(be);
}

void BodyRegistry::applyGravity(BodyEntry& be) {
  const bool on = be.mode == BodyMode::Dynamic && be.rb->useGravity();
  be.body->setGravity(on ? toBt(gravity) : btVector3(0, 0, 0));
}

// Places the body and its shapes anew from the current Transforms. Bullet's body origin is the
// centre of mass, so shapes are stored relative to that point instead of the object's origin.
void BodyRegistry::rebuildBody(BodyEntry& be) {
  GameObject& obj = be.rb->gameObject();
  const btTransform objPose = poseOf(obj.transform());
  const btTransform inv = objPose.inverse();
  btVector3 comSum(0, 0, 0);
  float wsum = 0.f;
  for (ColliderEntry* c : be.children) {
    c->scratch = inv * shapeWorld(*c);
    const float w = std::max(c->volume, 1e-9f);
    comSum += c->scratch.getOrigin() * w;
    wsum += w;
    c->sig = chainSig(&c->collider->transform(), &obj.transform());
  }
  // Average of the shape origins weighted by volume: volumes 1 and 3 at x = 0 and x = 4 give x =
  // 3, and the shapes then sit at -3 and 1. With no shapes it is the object's own origin.
  be.com = wsum > 0.f ? comSum / wsum : btVector3(0, 0, 0);
  const btTransform toCom(btQuaternion::getIdentity(), be.com);
  const btTransform fromCom(btQuaternion::getIdentity(), -be.com);
  for (std::size_t i = 0; i < be.children.size(); ++i)
    be.compound->updateChildTransform(static_cast<int>(i), fromCom * be.children[i]->scratch,
                                      false);
  be.compound->recalculateLocalAabb();
  const btTransform bodyWorld = objPose * toCom;
  // One collider placed at the body's centre without a turn needs no compound around it:
  // Bullet then pairs the plain shapes directly.
  btCollisionShape* shape = be.compound;
  if (be.children.size() == 1) {
    const btTransform& t = be.compound->getChildTransform(0);
    const btMatrix3x3& r = t.getBasis();
    // A single shape is itself the centre of mass, so its offset comes out as zero and it is the
    // rotation that decides.
    bool plain = t.getOrigin().length2() < 1e-12f;
    for (int i = 0; i < 3 && plain; ++i)
      for (int j = 0; j < 3 && plain; ++j)
        plain = std::fabs(r[i][j] - (i == j ? 1.f : 0.f)) < 1e-6f;
    if (plain) shape = be.children[0]->shape;
  }
  if (be.body->getCollisionShape() != shape) {
    be.body->setCollisionShape(shape);
    // The pairs' collision algorithms were made for the old shape.
    if (be.inWorld && be.body->getBroadphaseHandle())
      world_.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(
          be.body->getBroadphaseHandle(), world_.getDispatcher());
  }
  be.body->setWorldTransform(bodyWorld);
  // Bullet derives a kinematic body's velocity from the gap between these two transforms; setting
  // both keeps this placement from counting as motion.
  be.body->setInterpolationWorldTransform(bodyWorld);
  be.body->setCenterOfMassTransform(bodyWorld);
  const btTransform bodyInv = bodyWorld.inverse();
  for (ColliderEntry* t : be.triggers) {
    const btTransform w = shapeWorld(*t);
    // Pose relative to the body's centre of mass, not to the object's origin, so it changes
    // whenever the centre does.
    t->local = bodyInv * w;
    t->sig = chainSig(&t->collider->transform(), &obj.transform());
    t->object->setCollisionShape(t->shape);
    t->object->setWorldTransform(w);
    t->object->setInterpolationWorldTransform(w);
    if (t->object->getBroadphaseHandle()) world_.updateSingleAabb(t->object);
  }
  // With one shape its id stands for the whole body; with none or several there is no single
  // collider to name, hence 0.
  setSoleColliderId(*be.body, be.children.size() == 1 ? be.children[0]->id : 0);
  be.sig = chainSig(&obj.transform(), nullptr);
  be.scale = lossyScale(obj.transform());
  // For a dynamic body, configureBody also ends a rest, so attaching or detaching a collider wakes
  // it.
  if (be.inWorld) {
    if (be.mode == BodyMode::Dynamic) configureBody(be, false);  // inertia follows the shapes
    world_.updateSingleAabb(be.body);
  }
}

// The tag is checked before the cast because a collider's own object keeps a ColliderEntry in the
// same user pointer.
BodyEntry* BodyRegistry::restingBody(const btCollisionObject* o) {
  if (!o || o->getUserIndex() != kTagBody) return nullptr;
  auto* be = static_cast<BodyEntry*>(o->getUserPointer());
  return be && be->resting ? be : nullptr;
}

// Tells whether an object could disturb a resting body, and how. Triggers, sleeping, static and
// resting objects do not.
Stirrer BodyRegistry::stirrerOf(const btCollisionObject* o) {
  if (!o || !o->hasContactResponse() || !o->isActive() || o->isStaticObject()) return Stirrer::None;
  if (restingBody(o)) return Stirrer::None;
  const auto* b = btRigidBody::upcast(o);
  if (!b) return Stirrer::None;
  // Kinematic bodies and colliders moved by code have the velocity of their last move.
  return b->isKinematicObject() ? Stirrer::ByCode : Stirrer::Dynamic;
}

// Puts to rest the active dynamic bodies that the rule finds still. Resting leaves the bodies list
// as it is, so the loop may call it directly.
void BodyRegistry::settle(const RestRule& rule) {
  for (BodyEntry* be : bodies) {
    if (be->mode != BodyMode::Dynamic || be->resting || !be->body->isActive()) continue;
    const btRigidBody& b = *be->body;
    if (rule.restsAfterStep(be->still, toVec(b.getLinearVelocity()), toVec(b.getAngularVelocity())))
      rest(*be);
  }
}

// Lighter than rest: mass, collision group and pairs stay, and just the velocity and activation
// state change. A sleeping body that is moved goes back to DISABLE_DEACTIVATION, the state
// configureBody gives kinematic bodies.
void BodyRegistry::sleepInPlace(BodyEntry& be, bool moved, const RestRule& rule) {
  btRigidBody& b = *be.body;
  const bool asleep = b.getActivationState() == ISLAND_SLEEPING;
  if (!rule.sleepsInPlace(be.still, moved)) {
    if (moved && asleep) b.forceActivationState(DISABLE_DEACTIVATION);
    return;
  }
  if (asleep) return;
  // Still, it pushes nothing.
  b.setLinearVelocity(btVector3(0, 0, 0));
  b.setAngularVelocity(btVector3(0, 0, 0));
  b.forceActivationState(ISLAND_SLEEPING);
}

namespace {

/// Collects the proxies whose bounds meet a box, but `self`.
struct ProxiesInBox : btBroadphaseAabbCallback {
  const btBroadphaseProxy* self;
  std::vector<btBroadphaseProxy*>& found;
  ProxiesInBox(const btBroadphaseProxy* s, std::vector<btBroadphaseProxy*>& f)
      : self(s), found(f) {}
  bool process(const btBroadphaseProxy* other) override {
    // The query hands out const proxies, but the pair cache calls in rest need them mutable.
    if (other != self) found.push_back(const_cast<btBroadphaseProxy*>(other));
    return true;
  }
};

// Both sides must accept each other: one mask that leaves out the other's group is enough to
// refuse the pair.
bool allowed(const btBroadphaseProxy& p0, const btBroadphaseProxy& p1) {
  return (p0.m_collisionFilterGroup & p1.m_collisionFilterMask) != 0 &&
         (p1.m_collisionFilterGroup & p0.m_collisionFilterMask) != 0;
}

/// Adds the pairs of one proxy with every proxy whose bounds meet its own (the pair cache
/// applies the filter and skips pairs it has).
struct FindPairs : btBroadphaseAabbCallback {
  btBroadphaseProxy* proxy;
  btOverlappingPairCache& cache;
  FindPairs(btBroadphaseProxy* p, btOverlappingPairCache& c) : proxy(p), cache(c) {}
  bool process(const btBroadphaseProxy* other) override {
    if (other != proxy) cache.addOverlappingPair(proxy, const_cast<btBroadphaseProxy*>(other));
    return true;
  }
};

/// Collects the resting bodies whose bounds meet the box, but `self`.
struct RestingInBox : btBroadphaseAabbCallback {
  const btBroadphaseProxy* self;
  std::vector<BodyEntry*>& found;
  RestingInBox(const btBroadphaseProxy* s, std::vector<BodyEntry*>& f) : self(s), found(f) {}
  bool process(const btBroadphaseProxy* other) override {
    if (other == self) return true;
    auto* o = static_cast<const btCollisionObject*>(other->m_clientObject);
    if (o && o->getUserIndex() == kTagBody) {
      auto* be = static_cast<BodyEntry*>(o->getUserPointer());
      if (be && be->resting) found.push_back(be);
    }
    return true;
  }
};

}  // namespace

void BodyRegistry::rest(BodyEntry& be) {
  // Held where it lies: no mass, no velocity, asleep.
  btRigidBody& b = *be.body;
  be.resting = true;
  b.setLinearVelocity(btVector3(0, 0, 0));
  b.setAngularVelocity(btVector3(0, 0, 0));
  b.setGravity(btVector3(0, 0, 0));
  b.setMassProps(0.f, btVector3(0, 0, 0));
  b.updateInertiaTensor();
  b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
  b.forceActivationState(ISLAND_SLEEPING);
  // Its pairs with other resting bodies and the static world leave the broadphase; what it
  // touches among them stays touching until one side wakes. Pairs with anything that moves
  // stay, so those contacts are still found and reported.
  btBroadphaseProxy* proxy = b.getBroadphaseHandle();
  if (!proxy) return;
  // Written straight into the proxy, which avoids re-adding the body. Bullet does not recheck
  // existing pairs against the new filter, so the loop below removes the ones it refuses.
  proxy->m_collisionFilterGroup = kGroupResting;
  proxy->m_collisionFilterMask = groupMask(kGroupResting);
  // Pairs are made where the broadphase's leaves meet (the world's broadphase is a btDbvt
  // one): the proxies whose leaves meet this one's are all it may have pairs with.
  const btDbvtVolume& leaf = static_cast<const btDbvtProxy*>(proxy)->leaf->volume;
  nearby_.clear();
  ProxiesInBox find(proxy, nearby_);
  world_.getBroadphase()->aabbTest(leaf.Mins(), leaf.Maxs(), find);
  btOverlappingPairCache& cache = *world_.getBroadphase()->getOverlappingPairCache();
  for (btBroadphaseProxy* other : nearby_) {
    if (allowed(*proxy, *other) || !cache.findPair(proxy, other)) continue;
    // Must come before the removal, which destroys the manifold that records the touch.
    contacts_.hold(&b, static_cast<const btCollisionObject*>(other->m_clientObject));
    cache.removeOverlappingPair(proxy, other, world_.getDispatcher());  // and its manifold
  }
}

// Undoes just the resting mark, the held contacts and the collision filter. Mass, gravity and
// activation stay as rest left them, so the caller must go on to configure the body or take it out
// of the world.
void BodyRegistry::endRest(BodyEntry& be, bool staysInWorld) {
  be.resting = false;
  contacts_.release(be.body);
  btBroadphaseProxy* proxy = be.body->getBroadphaseHandle();
  if (!proxy) return;
  const int g = groupOf(be.mode);
  proxy->m_collisionFilterGroup = g;
  proxy->m_collisionFilterMask = groupMask(g);
  if (!staysInWorld) return;
  // The broadphase finds pairs only for bounds that move; a body woken where it lies gets its
  // pairs back at once.
  FindPairs find(proxy, *world_.getBroadphase()->getOverlappingPairCache());
  world_.getBroadphase()->aabbTest(proxy->m_aabbMin, proxy->m_aabbMax, find);
}

// configureBody starts an entering body from the pending velocities, so they are zeroed first;
// otherwise an old stored speed would set it moving.
void BodyRegistry::wake(BodyEntry& be) {
  if (!be.resting) return;
  be.rb->pendingVelocity_ = Vec3(0.f);
  be.rb->pendingAngular_ = Vec3(0.f);
  configureBody(be, true);
  // Set after configureBody, which resets the whole count and would wipe the mark.
  be.still.woken = true;
}

// Reaches the direct neighbours only. Further ones wake through wakeStirred, if the rule finds
// that the bodies woken here disturb them. Both fill toWake_, so wake must not call either of
// them.
void BodyRegistry::wakeAround(const btCollisionObject& o) {
  const btBroadphaseProxy* proxy = o.getBroadphaseHandle();
  if (!proxy) return;
  // By bounds, not by pairs: a resting body has no pairs with other resting ones.
  toWake_.clear();
  RestingInBox find(proxy, toWake_);
  world_.getBroadphase()->aabbTest(proxy->m_aabbMin, proxy->m_aabbMax, find);
  for (BodyEntry* be : toWake_) wake(*be);
}

void BodyRegistry::wakeStirred(const RestRule& rule) {
  const btBroadphasePairArray& pairs =
      world_.getBroadphase()->getOverlappingPairCache()->getOverlappingPairArray();
  // Collected first: waking gives a body pairs, which changes the array.
  toWake_.clear();
  for (int i = 0; i < pairs.size(); ++i) {
    // Resting bodies are told by their group, without reaching their records.
    const btBroadphaseProxy* p0 = pairs[i].m_pProxy0;
    const btBroadphaseProxy* p1 = pairs[i].m_pProxy1;
    const bool resting0 = p0->m_collisionFilterGroup == kGroupResting;
    // Just pairs with exactly one resting side matter: two resting bodies cannot disturb each
    // other, and two others have nobody to wake.
    if (resting0 == (p1->m_collisionFilterGroup == kGroupResting)) continue;
    const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    BodyEntry* r0 = resting0 ? restingBody(o0) : nullptr;
    BodyEntry* r1 = resting0 ? nullptr : restingBody(o1);
    const btCollisionObject* other = resting0 ? o1 : o0;
    if (!r0 && !r1) continue;
    const Stirrer kind = stirrerOf(other);
    if (kind == Stirrer::None) continue;
    // Not null here, since stirrerOf reports None for anything that is not a rigid body.
    const auto* b = btRigidBody::upcast(other);
    const bool touching = kind == Stirrer::ByCode && contacts_.touched(o0, o1);
    if (rule.wakes(kind, toVec(b->getLinearVelocity()), toVec(b->getAngularVelocity()), touching))
      toWake_.push_back(r0 ? r0 : r1);
  }
  // A body stirred by two others is listed twice; the second call finds it no longer resting and
  // returns.
  for (BodyEntry* be : toWake_) wake(*be);
}

// Detaching reads the collider's object and its body's, so both must still exist. Calling it again
// does nothing, as the handle is null by then.
void BodyRegistry::releaseCollider(Collider& c) {
  auto* e = static_cast<ColliderEntry*>(c.handle);
  if (!e) return;
  if (e->kind != ColliderEntry::Kind::None) detach(*e);
  delete e;
  c.handle = nullptr;
}

void BodyRegistry::releaseBody(RigidBody& rb) {
  auto* be = static_cast<BodyEntry*>(rb.handle);
  if (!be) return;
  // Out of the world first, so that the detaches below neither wake neighbours again nor
  // reconfigure the body for each collider.
  if (be->inWorld) removeBodyFromWorld(*be);
  while (!be->children.empty() || !be->triggers.empty()) {
    ColliderEntry* e = !be->children.empty() ? be->children.back() : be->triggers.back();
    // Not refreshed here, unlike in refreshBody: the handle is still set, so findBody could return
    // this very body.
    detach(*e);
  }
  delete be;
  rb.handle = nullptr;
  // Colliders that belonged to it stand alone or join another body when they refresh; those
  // still active do so now.
}

}  // namespace eng::physics_detail
