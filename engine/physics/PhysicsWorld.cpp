#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/detail/PhysicsImpl.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace physics_detail {

int groupMask(int g) {
  constexpr int kBodies = kGroupDynamic | kGroupFrozen;  // non-kinematic bodies
  constexpr int kTriggers = kGroupTriggerBody | kGroupTriggerStatic | kGroupTriggerMoved;
  // Solid pairs need a non-kinematic body; trigger pairs need a trigger and at least one side
  // that is a body or moved by code.
  switch (g) {
    case kGroupDynamic:
    case kGroupFrozen:
      return kBodies | kGroupKinematic | kGroupStatic | kGroupMoved | kTriggers;
    case kGroupKinematic:
    case kGroupMoved:
      return kBodies | kTriggers;
    case kGroupStatic:
      return kBodies | kGroupTriggerBody | kGroupTriggerMoved;
    case kGroupTriggerBody:
    case kGroupTriggerMoved:
      return kBodies | kGroupKinematic | kGroupStatic | kGroupMoved | kTriggers;
    case kGroupTriggerStatic:
      return kBodies | kGroupKinematic | kGroupMoved | kGroupTriggerBody | kGroupTriggerMoved;
    default:
      return 0;
  }
}

BodyEntry::BodyEntry(RigidBody& r) : rb(&r) {
  compound = new btCompoundShape(true, 4);
  btRigidBody::btRigidBodyConstructionInfo ci(1.f, nullptr, compound, btVector3(1, 1, 1));
  body = new btRigidBody(ci);
  body->setUserPointer(this);
  body->setUserIndex(kTagBody);
  children.reserve(4);
  triggers.reserve(2);
}

BodyEntry::~BodyEntry() {
  delete body;
  delete compound;
}

}  // namespace physics_detail

using namespace physics_detail;

namespace {

constexpr float kMinExtent = 1e-3f;
constexpr double kTimeEpsilon = 1e-9;

bool reallyActive(const GameObject& o) {
  for (const Transform* t = &o.transform(); t; t = t->parent()) {
    const GameObject& g = t->gameObject();
    if (!g.activeSelf() || g.destroying()) return false;
  }
  return true;
}

bool participates(const Component& c) {
  return c.enabled() && reallyActive(c.gameObject());
}

// Changes whenever the pose of `t` relative to `stop` (the world when nullptr) may have changed:
// a node's version grows with every change of its local values, and re-parenting changes the
// chain of nodes.
std::uint64_t chainSig(const Transform* t, const Transform* stop) {
  std::uint64_t h = 1469598103934665603ull;
  for (; t && t != stop; t = t->parent()) {
    h = (h ^ t->version()) * 1099511628211ull;
    h = (h ^ static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(t))) * 1099511628211ull;
  }
  return h;
}

btTransform poseOf(const Transform& t) {
  return btTransform(toBt(t.rotation()), toBt(t.position()));
}

Vec3 lossyScale(const Transform& t) {
  const Mat4 m = t.localToWorld();
  return Vec3(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
}

float maxAbs(float a, float b) {
  return std::max(std::fabs(a), std::fabs(b));
}

// World scales read back from rotated matrices differ in their last bits; those are no change.
bool sameScale(Vec3 a, Vec3 b) {
  for (int i = 0; i < 3; ++i)
    if (std::fabs(a[i] - b[i]) > 1e-5f * std::max(1.f, std::fabs(b[i]))) return false;
  return true;
}

// (Re)builds the collider's shape for a world scale.
void buildShape(ColliderEntry& e, Vec3 scale) {
  if (e.shape) e.shape->~btConvexInternalShape();
  e.shape = nullptr;
  const Collider& c = *e.collider;
  constexpr float kPi = 3.14159265f;
  switch (c.shape()) {
    case Collider::Shape::Box: {
      const auto& box = static_cast<const BoxCollider&>(c);
      const Vec3 he = glm::max(glm::abs(box.size * scale) * 0.5f, Vec3(kMinExtent));
      e.shape = new (e.storage) btBoxShape(toBt(he));
      e.volume = 8.f * he.x * he.y * he.z;
      break;
    }
    case Collider::Shape::Sphere: {
      const auto& sph = static_cast<const SphereCollider&>(c);
      const float s = std::max(maxAbs(scale.x, scale.y), std::fabs(scale.z));
      const float r = std::max(std::fabs(sph.radius) * s, kMinExtent);
      e.shape = new (e.storage) btSphereShape(r);
      e.volume = 4.f / 3.f * kPi * r * r * r;
      break;
    }
    case Collider::Shape::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      const int axis = cap.direction >= 0 && cap.direction <= 2 ? cap.direction : 1;
      const float along = std::fabs(scale[axis]);
      const float across = maxAbs(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
      const float r = std::max(std::fabs(cap.radius) * across, kMinExtent);
      const float h = std::max(std::fabs(cap.height) * along - 2.f * r, 0.f);
      if (axis == 0)
        e.shape = new (e.storage) btCapsuleShapeX(r, h);
      else if (axis == 2)
        e.shape = new (e.storage) btCapsuleShapeZ(r, h);
      else
        e.shape = new (e.storage) btCapsuleShape(r, h);
      e.volume = kPi * r * r * h + 4.f / 3.f * kPi * r * r * r;
      break;
    }
  }
  e.shape->setUserPointer(&e);
  e.scale = scale;
}

// World transform of the collider's shape, rebuilding the shape when the world scale changed.
btTransform shapeWorld(ColliderEntry& e) {
  const Transform& t = e.collider->transform();
  const Vec3 s = lossyScale(t);
  if (!e.shape || !sameScale(s, e.scale)) buildShape(e, s);
  return poseOf(t) * btTransform(btQuaternion::getIdentity(), toBt(e.collider->center * s));
}

void removeFromList(std::vector<ColliderEntry*>& list, ColliderEntry& e) {
  const int i = e.listIndex;
  ColliderEntry* last = list.back();
  list[static_cast<std::size_t>(i)] = last;
  last->listIndex = i;
  list.pop_back();
  e.listIndex = -1;
}

BodyMode modeOf(const RigidBody& rb) {
  if (rb.isKinematic()) return BodyMode::Kinematic;
  if ((rb.constraints() & kFreezeAll) == kFreezeAll) return BodyMode::Frozen;
  return BodyMode::Dynamic;
}

int groupOf(BodyMode m) {
  switch (m) {
    case BodyMode::Dynamic:
      return kGroupDynamic;
    case BodyMode::Frozen:
      return kGroupFrozen;
    case BodyMode::Kinematic:
      return kGroupKinematic;
  }
  return kGroupDynamic;
}

int groupOf(const ColliderEntry& e) {
  if (e.kind == ColliderEntry::Kind::AttachedTrigger) return kGroupTriggerBody;
  if (e.trigger) return e.moved ? kGroupTriggerMoved : kGroupTriggerStatic;
  return e.moved ? kGroupMoved : kGroupStatic;
}

Vec3 factorOf(int c, int x, int y, int z) {
  return Vec3((c & x) ? 0.f : 1.f, (c & y) ? 0.f : 1.f, (c & z) ? 0.f : 1.f);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Impl: construction and registration

PhysicsWorld::Impl::Impl(Scene& s)
    : scene(s),
      config(),
      dispatcher(&config),
      broadphase(),
      solver(),
      world(&dispatcher, &broadphase, &solver, &config) {
  world.setGravity(toBt(gravity));
  // Static objects never need their bounds refreshed; moved ones are active and refreshed.
  world.setForceUpdateAllAabbs(false);
  bodies.reserve(256);
  standalone.reserve(256);
  triggers.reserve(64);
  current.reserve(256);
  previousKeys.reserve(256);
  currentKeys.reserve(256);
  begins.reserve(128);
}

PhysicsWorld::Impl::~Impl() {
  // Components normally release themselves first; whatever is left goes now.
  for (BodyEntry* be : bodies)
    if (be->inWorld) world.removeRigidBody(be->body);
  for (ColliderEntry* e : standalone) world.removeRigidBody(e->object);
  for (ColliderEntry* e : triggers) world.removeRigidBody(e->object);
}

ColliderEntry& PhysicsWorld::Impl::entryOf(Collider& c) {
  if (!c.handle) c.handle = new ColliderEntry(c);
  return *static_cast<ColliderEntry*>(c.handle);
}

BodyEntry& PhysicsWorld::Impl::entryOf(RigidBody& b) {
  if (!b.handle) {
    auto* be = new BodyEntry(b);
    be->mode = modeOf(b);
    b.handle = be;
  }
  return *static_cast<BodyEntry*>(b.handle);
}

BodyEntry* PhysicsWorld::Impl::findBody(Collider& c) {
  for (Transform* t = &c.transform(); t; t = t->parent()) {
    RigidBody* rb = t->gameObject().getComponent<RigidBody>();
    if (rb && rb->enabled() && rb->handle) return static_cast<BodyEntry*>(rb->handle);
  }
  return nullptr;
}

void PhysicsWorld::Impl::refreshCollider(Collider& c) {
  ColliderEntry& e = entryOf(c);
  if (!participates(c)) {
    if (e.kind != ColliderEntry::Kind::None) detach(e);
    return;
  }
  BodyEntry* b = findBody(c);
  const auto k =
      !b ? ColliderEntry::Kind::Standalone
         : (c.isTrigger ? ColliderEntry::Kind::AttachedTrigger : ColliderEntry::Kind::Child);
  if (e.kind == k && e.body == b && e.trigger == c.isTrigger) return;
  if (e.kind != ColliderEntry::Kind::None) detach(e);
  attach(e, k, b);
}

void PhysicsWorld::Impl::attach(ColliderEntry& e, ColliderEntry::Kind k, BodyEntry* b) {
  e.kind = k;
  e.body = b;
  e.id = nextId++;
  e.trigger = e.collider->isTrigger;
  GameObject& obj = e.collider->gameObject();
  // Always a fresh shape: the authored sizes may have changed while out of the world.
  buildShape(e, lossyScale(obj.transform()));
  if (k == ColliderEntry::Kind::Standalone) {
    e.sig = chainSig(&obj.transform(), nullptr);
    const btTransform w = shapeWorld(e);
    addOwnObject(e, &w);
    e.listIndex = static_cast<int>(standalone.size());
    standalone.push_back(&e);
    return;
  }
  GameObject& bodyObj = b->rb->gameObject();
  e.sig = chainSig(&obj.transform(), &bodyObj.transform());
  if (&obj != &bodyObj) ++b->remote;
  if (k == ColliderEntry::Kind::Child) {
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

void PhysicsWorld::Impl::detach(ColliderEntry& e) {
  const auto k = e.kind;
  BodyEntry* b = e.body;
  e.kind = ColliderEntry::Kind::None;
  e.body = nullptr;
  e.id = 0;
  if (k == ColliderEntry::Kind::Standalone) {
    removeOwnObject(e);
    removeFromList(standalone, e);
    return;
  }
  if (&e.collider->gameObject() != &b->rb->gameObject()) --b->remote;
  if (k == ColliderEntry::Kind::Child) {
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

void PhysicsWorld::Impl::addOwnObject(ColliderEntry& e, const btTransform* pose) {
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
  const int g = groupOf(e);
  world.addRigidBody(e.object, g, groupMask(g));
  e.object->forceActivationState(moving ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
}

void PhysicsWorld::Impl::removeOwnObject(ColliderEntry& e) {
  world.removeRigidBody(e.object);
}

void PhysicsWorld::Impl::refreshBody(RigidBody& rb) {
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
    ColliderEntry* e = !be.children.empty() ? be.children.back() : be.triggers.back();
    detach(*e);
    refreshCollider(*e->collider);
  }
}

void PhysicsWorld::Impl::adoptSubtree(GameObject& o) {
  for (std::size_t i = 0; i < o.components().size(); ++i)
    if (auto* c = dynamic_cast<Collider*>(o.components()[i].get()); c && c->handle)
      refreshCollider(*c);
  for (std::size_t i = 0; i < o.transform().childCount(); ++i)
    adoptSubtree(o.transform().child(i)->gameObject());
}

void PhysicsWorld::Impl::addBodyToWorld(BodyEntry& be) {
  be.mode = modeOf(*be.rb);
  rebuildBody(be);  // pose and shapes from the current Transforms
  configureBody(be, true);
  const int g = groupOf(be.mode);
  world.addRigidBody(be.body, g, groupMask(g));
  be.inWorld = true;
  be.listIndex = static_cast<int>(bodies.size());
  bodies.push_back(&be);
}

void PhysicsWorld::Impl::removeBodyFromWorld(BodyEntry& be) {
  RigidBody& rb = *be.rb;
  if (be.mode == BodyMode::Dynamic) {
    // Kept for when the body comes back.
    rb.pendingVelocity_ = toVec(be.body->getLinearVelocity());
    rb.pendingAngular_ = toVec(be.body->getAngularVelocity());
  }
  world.removeRigidBody(be.body);
  be.inWorld = false;
  const int i = be.listIndex;
  BodyEntry* last = bodies.back();
  bodies[static_cast<std::size_t>(i)] = last;
  last->listIndex = i;
  bodies.pop_back();
  be.listIndex = -1;
}

void PhysicsWorld::Impl::reconfigureBody(RigidBody& rb) {
  BodyEntry& be = entryOf(rb);
  if (!be.inWorld) {
    be.mode = modeOf(rb);
    return;
  }
  const BodyMode m = modeOf(rb);
  if (m != be.mode) {
    // The kind of body changes its collision group: leave and re-enter the world.
    const bool wasDynamic = be.mode == BodyMode::Dynamic;
    if (wasDynamic) {
      rb.pendingVelocity_ = toVec(be.body->getLinearVelocity());
      rb.pendingAngular_ = toVec(be.body->getAngularVelocity());
    }
    world.removeRigidBody(be.body);
    be.inWorld = false;
    be.mode = m;
    rebuildBody(be);
    configureBody(be, true);
    const int g = groupOf(m);
    world.addRigidBody(be.body, g, groupMask(g));
    be.inWorld = true;
    return;
  }
  configureBody(be, false);
}

// Mass, flags, factors, damping and gravity of a body from its component. `entering`: the body
// has just entered the world or changed its mode, and takes the velocities kept for it.
void PhysicsWorld::Impl::configureBody(BodyEntry& be, bool entering) {
  RigidBody& rb = *be.rb;
  btRigidBody& body = *be.body;
  int flags = body.getCollisionFlags() &
              ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
  body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
  if (be.mode == BodyMode::Dynamic) {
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
      inertia += li + m * btVector3(dd - d2.x(), dd - d2.y(), dd - d2.z());
    }
    body.setCollisionFlags(flags);
    body.setMassProps(mass, inertia);
    body.updateInertiaTensor();
    const int c = rb.constraints();
    body.setLinearFactor(toBt(factorOf(c, kFreezePositionX, kFreezePositionY, kFreezePositionZ)));
    body.setAngularFactor(toBt(factorOf(c, kFreezeRotationX, kFreezeRotationY, kFreezeRotationZ)));
    body.setDamping(1.f - std::exp(-std::max(rb.drag, 0.f)),
                    1.f - std::exp(-std::max(rb.angularDrag, 0.f)));
    if (entering) {
      body.forceActivationState(ACTIVE_TAG);
      body.setLinearVelocity(toBt(rb.pendingVelocity_) * body.getLinearFactor());
      body.setAngularVelocity(toBt(rb.pendingAngular_) * body.getAngularFactor());
    } else {
      body.activate(true);
      body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
      body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
    }
  } else {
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

void PhysicsWorld::Impl::applyGravity(BodyEntry& be) {
  const bool on = be.mode == BodyMode::Dynamic && be.rb->useGravity();
  be.body->setGravity(on ? toBt(gravity) : btVector3(0, 0, 0));
}

// Places the compound's shapes and the body from the current Transforms of the body's object
// and its colliders, and recomputes the centre of mass.
void PhysicsWorld::Impl::rebuildBody(BodyEntry& be) {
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
  be.com = wsum > 0.f ? comSum / wsum : btVector3(0, 0, 0);
  const btTransform toCom(btQuaternion::getIdentity(), be.com);
  const btTransform fromCom(btQuaternion::getIdentity(), -be.com);
  for (std::size_t i = 0; i < be.children.size(); ++i)
    be.compound->updateChildTransform(static_cast<int>(i), fromCom * be.children[i]->scratch,
                                      false);
  be.compound->recalculateLocalAabb();
  const btTransform bodyWorld = objPose * toCom;
  be.body->setCollisionShape(be.compound);
  be.body->setWorldTransform(bodyWorld);
  be.body->setInterpolationWorldTransform(bodyWorld);
  be.body->setCenterOfMassTransform(bodyWorld);
  const btTransform bodyInv = bodyWorld.inverse();
  for (ColliderEntry* t : be.triggers) {
    const btTransform w = shapeWorld(*t);
    t->local = bodyInv * w;
    t->sig = chainSig(&t->collider->transform(), &obj.transform());
    t->object->setCollisionShape(t->shape);
    t->object->setWorldTransform(w);
    t->object->setInterpolationWorldTransform(w);
    if (t->object->getBroadphaseHandle()) world.updateSingleAabb(t->object);
  }
  be.sig = chainSig(&obj.transform(), nullptr);
  be.scale = lossyScale(obj.transform());
  if (be.inWorld) {
    if (be.mode == BodyMode::Dynamic) configureBody(be, false);  // inertia follows the shapes
    world.updateSingleAabb(be.body);
  }
}

void PhysicsWorld::Impl::releaseCollider(Collider& c) {
  auto* e = static_cast<ColliderEntry*>(c.handle);
  if (!e) return;
  if (e->kind != ColliderEntry::Kind::None) detach(*e);
  delete e;
  c.handle = nullptr;
}

void PhysicsWorld::Impl::releaseBody(RigidBody& rb) {
  auto* be = static_cast<BodyEntry*>(rb.handle);
  if (!be) return;
  if (be->inWorld) removeBodyFromWorld(*be);
  while (!be->children.empty() || !be->triggers.empty()) {
    ColliderEntry* e = !be->children.empty() ? be->children.back() : be->triggers.back();
    detach(*e);
  }
  delete be;
  rb.handle = nullptr;
  // Colliders that belonged to it stand alone or join another body when they refresh; those
  // still active do so now.
}

// ---------------------------------------------------------------------------------------------
// Impl: stepping

void PhysicsWorld::Impl::syncBeforeStep() {
  for (BodyEntry* be : bodies) {
    GameObject& obj = be->rb->gameObject();
    if (be->mode == BodyMode::Dynamic) be->preVelocity = toVec(be->body->getLinearVelocity());
    if (be->mass != be->rb->mass || be->drag != be->rb->drag ||
        be->angularDrag != be->rb->angularDrag)
      configureBody(*be, false);
    bool rebuild = false;
    if (be->remote > 0) {
      for (ColliderEntry* c : be->children)
        if (chainSig(&c->collider->transform(), &obj.transform()) != c->sig) rebuild = true;
      for (ColliderEntry* t : be->triggers)
        if (chainSig(&t->collider->transform(), &obj.transform()) != t->sig) rebuild = true;
    }
    const std::uint64_t sig = chainSig(&obj.transform(), nullptr);
    if (sig != be->sig) {
      if (!sameScale(lossyScale(obj.transform()), be->scale)) rebuild = true;
      if (!rebuild) {
        const btTransform bodyWorld =
            poseOf(obj.transform()) * btTransform(btQuaternion::getIdentity(), be->com);
        be->body->setWorldTransform(bodyWorld);
        // A kinematic body moves (Bullet derives its velocity from the step's motion and it
        // pushes what it meets); dynamic and all-frozen bodies are teleported.
        if (be->mode != BodyMode::Kinematic) be->body->setInterpolationWorldTransform(bodyWorld);
        if (be->mode == BodyMode::Dynamic) {
          be->body->setCenterOfMassTransform(bodyWorld);
          be->body->activate(true);
          world.updateSingleAabb(be->body);
        }
        be->sig = sig;
      }
    }
    if (rebuild) {
      // Kinematic motion keeps its previous pose for the velocity of this step.
      const btTransform before = be->body->getWorldTransform();
      rebuildBody(*be);
      if (be->mode == BodyMode::Kinematic) be->body->setInterpolationWorldTransform(before);
      if (be->mode == BodyMode::Dynamic) be->body->activate(true);
    }
  }
  // Triggers follow their bodies.
  for (ColliderEntry* t : triggers)
    t->object->setWorldTransform(t->body->body->getWorldTransform() * t->local);
  // Colliders without a body, moved by code.
  for (std::size_t i = 0; i < standalone.size(); ++i) {
    ColliderEntry* e = standalone[i];
    const Transform& tr = e->collider->transform();
    const std::uint64_t sig = chainSig(&tr, nullptr);
    if (sig == e->sig) continue;
    e->sig = sig;
    const btTransform before = e->object->getWorldTransform();
    const btTransform w = shapeWorld(*e);
    if (!e->moved) {
      // First move: from now on it is a kinematic object, tested against more groups.
      e->moved = true;
      world.removeRigidBody(e->object);
      addOwnObject(*e, nullptr);
    }
    e->object->setCollisionShape(e->shape);
    e->object->setInterpolationWorldTransform(before);
    e->object->setWorldTransform(w);
  }
}

void PhysicsWorld::Impl::writeBackAfterStep() {
  for (BodyEntry* be : bodies) {
    if (be->mode != BodyMode::Dynamic || !be->body->isActive()) continue;
    const btTransform objPose =
        be->body->getWorldTransform() * btTransform(btQuaternion::getIdentity(), -be->com);
    Transform& t = be->rb->transform();
    t.setPosition(toVec(objPose.getOrigin()));
    t.setRotation(toQuat(objPose.getRotation()));
    be->sig = chainSig(&t, nullptr);
  }
}

void PhysicsWorld::Impl::step() {
  syncBeforeStep();
  world.stepSimulation(fixedStep, 0);
  ++steps;
  writeBackAfterStep();
  collectContacts();
  deliver();
}

// ---------------------------------------------------------------------------------------------
// Impl: contacts

namespace {

ColliderEntry* colliderOf(const btCollisionObject* o, int index) {
  if (o->getUserIndex() == kTagCollider) return static_cast<ColliderEntry*>(o->getUserPointer());
  if (o->getUserIndex() != kTagBody) return nullptr;
  auto* be = static_cast<BodyEntry*>(o->getUserPointer());
  if (index >= 0 && static_cast<std::size_t>(index) < be->children.size())
    return be->children[static_cast<std::size_t>(index)];
  return be->children.size() == 1 ? be->children[0] : nullptr;
}

Vec3 velocityOf(const ColliderEntry& e) {
  if (e.body) {
    if (e.body->mode == BodyMode::Dynamic) return e.body->preVelocity;
    return toVec(e.body->body->getLinearVelocity());
  }
  return toVec(e.object->getLinearVelocity());
}

}  // namespace

void PhysicsWorld::Impl::addPoint(const btPersistentManifold& m, const btManifoldPoint& p) {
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
  if (c1->id < c0->id) {
    std::swap(a, b);
    n = -n;
  }
  const std::uint64_t key = (static_cast<std::uint64_t>(a->id) << 32) | b->id;
  PairContact* pc = nullptr;
  for (std::size_t i = current.size(); i-- > 0;) {
    if (current[i].key == key) {
      pc = &current[i];
      break;
    }
    if (current.size() - i > 4) break;  // same pairs come in runs; merged later anyway
  }
  if (!pc) {
    current.emplace_back();
    pc = &current.back();
    pc->key = key;
    pc->a = a;
    pc->b = b;
    pc->trigger = trigger;
    pc->velA = velocityOf(*a);
    pc->velB = velocityOf(*b);
  }
  if (pc->count < Collision::kMaxContacts) {
    ContactPoint& cp = pc->points[pc->count++];
    cp.point = toVec((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f);
    cp.normal = n;
  }
}

void PhysicsWorld::Impl::collectContacts() {
  current.clear();
  currentKeys.clear();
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
    for (int j = 0; j < pts; ++j) addPoint(*m, m->getContactPoint(j));
    if (noResponse) m->clearManifold();
  }
  std::sort(current.begin(), current.end(),
            [](const PairContact& x, const PairContact& y) { return x.key < y.key; });
  // Merge duplicate pairs (several manifolds of one pair).
  std::size_t w = 0;
  for (std::size_t r = 0; r < current.size(); ++r) {
    if (w > 0 && current[w - 1].key == current[r].key) {
      PairContact& d = current[w - 1];
      for (int k = 0; k < current[r].count && d.count < Collision::kMaxContacts; ++k)
        d.points[d.count++] = current[r].points[k];
      continue;
    }
    if (w != r) current[w] = current[r];
    ++w;
  }
  current.resize(w);
  // Beginnings: pairs touching now that did not touch after the previous step.
  begins.clear();
  std::size_t p = 0;
  for (const PairContact& pc : current) {
    currentKeys.push_back(pc.key);
    while (p < previousKeys.size() && previousKeys[p] < pc.key) ++p;
    if (p < previousKeys.size() && previousKeys[p] == pc.key) continue;
    Begin b;
    b.a = pc.a->collider;
    b.b = pc.b->collider;
    b.bodyA = pc.a->body ? pc.a->body->rb : nullptr;
    b.bodyB = pc.b->body ? pc.b->body->rb : nullptr;
    b.bodyObjA =
        b.bodyA && &b.bodyA->gameObject() != &b.a->gameObject() ? &b.bodyA->gameObject() : nullptr;
    b.bodyObjB =
        b.bodyB && &b.bodyB->gameObject() != &b.b->gameObject() ? &b.bodyB->gameObject() : nullptr;
    b.trigger = pc.trigger;
    b.count = pc.count;
    for (int k = 0; k < pc.count; ++k) b.points[k] = pc.points[k];
    b.velA = pc.velA;
    b.velB = pc.velB;
    begins.push_back(b);
  }
  std::sort(currentKeys.begin(), currentKeys.end());
  currentKeys.erase(std::unique(currentKeys.begin(), currentKeys.end()), currentKeys.end());
  previousKeys.swap(currentKeys);
}

void PhysicsWorld::Impl::carry(const btCollisionObject* o0, const btCollisionObject* o1) {
  const auto sideOf = [](const btCollisionObject* o, ColliderEntry* const*& first,
                         std::size_t& count, ColliderEntry*& single) {
    if (o->getUserIndex() == kTagCollider) {
      single = static_cast<ColliderEntry*>(o->getUserPointer());
      first = &single;
      count = 1;
    } else if (o->getUserIndex() == kTagBody) {
      const auto* be = static_cast<const BodyEntry*>(o->getUserPointer());
      first = be->children.data();
      count = be->children.size();
    } else {
      first = nullptr;
      count = 0;
    }
  };
  ColliderEntry* s0 = nullptr;
  ColliderEntry* s1 = nullptr;
  ColliderEntry* const* f0 = nullptr;
  ColliderEntry* const* f1 = nullptr;
  std::size_t n0 = 0, n1 = 0;
  sideOf(o0, f0, n0, s0);
  sideOf(o1, f1, n1, s1);
  for (std::size_t i = 0; i < n0; ++i)
    for (std::size_t j = 0; j < n1; ++j) {
      const std::uint32_t a = f0[i]->id, b = f1[j]->id;
      if (a == 0 || b == 0 || a == b) continue;
      const std::uint64_t key = a < b ? (static_cast<std::uint64_t>(a) << 32) | b
                                      : (static_cast<std::uint64_t>(b) << 32) | a;
      if (std::binary_search(previousKeys.begin(), previousKeys.end(), key))
        currentKeys.push_back(key);
    }
}

namespace {

// Hands the event to every active, enabled component of `o`; stops when `o` goes inactive.
template <class F>
void deliverToObject(GameObject* o, F&& call) {
  if (!o || !o->activeInHierarchy() || o->destroying()) return;
  const std::size_t n = o->components().size();
  for (std::size_t i = 0; i < n && i < o->components().size(); ++i) {
    if (!o->activeInHierarchy()) return;
    Component* c = o->components()[i].get();
    if (c->isActiveAndEnabled()) call(*c);
  }
}

}  // namespace

void PhysicsWorld::Impl::deliver() {
  for (std::size_t i = 0; i < begins.size(); ++i) {
    const Begin& b = begins[i];
    for (int side = 0; side < 2; ++side) {
      Collider* self = side == 0 ? b.a : b.b;
      Collider* other = side == 0 ? b.b : b.a;
      GameObject* bodyObj = side == 0 ? b.bodyObjA : b.bodyObjB;
      // A collider switched off (or whose object went inactive) since the step gets nothing.
      if (!self->isActiveAndEnabled()) continue;
      if (b.trigger) {
        auto call = [other](Component& c) { c.onTriggerEnter(*other); };
        deliverToObject(&self->gameObject(), call);
        if (self->isActiveAndEnabled()) deliverToObject(bodyObj, call);
        continue;
      }
      Collision col;
      col.gameObject = &other->gameObject();
      col.collider = other;
      col.thisCollider = self;
      col.rigidbody = side == 0 ? b.bodyB : b.bodyA;
      col.relativeVelocity = side == 0 ? b.velB - b.velA : b.velA - b.velB;
      col.contactCount = b.count;
      for (int k = 0; k < b.count; ++k) {
        col.contacts[k].point = b.points[k].point;
        col.contacts[k].normal = side == 0 ? b.points[k].normal : -b.points[k].normal;
      }
      auto call = [&col](Component& c) { c.onCollisionEnter(col); };
      deliverToObject(&self->gameObject(), call);
      if (self->isActiveAndEnabled()) deliverToObject(bodyObj, call);
    }
  }
  begins.clear();
}

// ---------------------------------------------------------------------------------------------
// Impl: ray casts

namespace {

struct NearestRay : btCollisionWorld::RayResultCallback {
  std::uint32_t layerMask;
  ColliderEntry* hitCollider = nullptr;
  btVector3 normal{0, 0, 0};
  explicit NearestRay(std::uint32_t mask) : layerMask(mask) {}

  bool needsCollision(btBroadphaseProxy* proxy) const override {
    auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o && (o->getUserIndex() == kTagBody || o->getUserIndex() == kTagCollider);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderEntry* e = colliderOf(r.m_collisionObject, child);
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
  if (!(len > 1e-9f) || !(maxDistance > 0.f) || layerMask == 0) return false;
  const float dist = std::min(maxDistance, 1e5f);
  const Vec3 dir = direction / len;
  const btVector3 from = toBt(origin);
  const btVector3 to = toBt(origin + dir * dist);
  NearestRay cb(layerMask);
  world.rayTest(from, to, cb);
  if (!cb.hitCollider) return false;
  hit.collider = cb.hitCollider->collider;
  hit.distance = cb.m_closestHitFraction * dist;
  hit.point = origin + dir * hit.distance;
  const btVector3 nn = cb.normal.length2() > 0 ? cb.normal.normalized() : cb.normal;
  hit.normal = toVec(nn);
  return true;
}

// ---------------------------------------------------------------------------------------------
// PhysicsWorld

PhysicsWorld::PhysicsWorld(Scene& scene) {
  installBulletArena();
  impl_ = std::make_unique<Impl>(scene);
}

PhysicsWorld::~PhysicsWorld() = default;

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t layerMask,
                           RayHit& hit) const {
  return impl_->raycast(origin, direction, maxDistance, layerMask, hit);
}

std::uint64_t PhysicsWorld::steps() const {
  return impl_->steps;
}

std::uint64_t PhysicsWorld::backendHeapAllocations() {
  return bulletArenaHeapAllocations();
}

void PhysicsWorld::physicsPhase(Scene&, float dt) {
  Impl& w = *impl_;
  if (!(fixedStep > 0.f) || !(dt > 0.f)) return;
  if (gravity != w.gravity) {
    w.gravity = gravity;
    w.world.setGravity(toBt(gravity));
    for (BodyEntry* be : w.bodies) w.applyGravity(*be);
  }
  w.fixedStep = fixedStep;
  w.accumulator += static_cast<double>(dt);
  const double stepLen = static_cast<double>(fixedStep);
  int done = 0;
  while (w.accumulator + kTimeEpsilon >= stepLen && done < maxStepsPerFrame) {
    w.accumulator -= stepLen;
    w.step();
    ++done;
  }
  // A long hitch is not caught up on later: the backlog beyond the allowed steps is dropped.
  if (w.accumulator + kTimeEpsilon >= stepLen) w.accumulator = std::fmod(w.accumulator, stepLen);
}

void PhysicsWorld::onObjectDestroyed(GameObject& o) {
  for (auto& c : o.components()) {
    if (auto* col = dynamic_cast<Collider*>(c.get()))
      impl_->releaseCollider(*col);
    else if (auto* rb = dynamic_cast<RigidBody*>(c.get()))
      impl_->releaseBody(*rb);
  }
}

void PhysicsWorld::addCollider(Collider& c) {
  impl_->refreshCollider(c);
}
void PhysicsWorld::removeCollider(Collider& c) {
  impl_->refreshCollider(c);
}
void PhysicsWorld::addBody(RigidBody& b) {
  impl_->refreshBody(b);
}
void PhysicsWorld::removeBody(RigidBody& b) {
  impl_->refreshBody(b);
}
void PhysicsWorld::bodyChanged(RigidBody& b) {
  impl_->reconfigureBody(b);
}

}  // namespace eng
