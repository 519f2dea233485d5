#include "engine/physics/PhysicsWorld.h"

#include <cmath>
#include <span>

#include "engine/core/Clock.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/detail/PhysicsImpl.h"
#include "engine/physics/detail/Placement.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace eng {

using namespace physics_detail;

// ---------------------------------------------------------------------------------------------
// Impl: stepping

PhysicsWorld::Impl::Impl(Scene& s)
    : scene(s),
      config(),
      dispatcher(&config),
      broadphase(),
      solver(),
      world(&dispatcher, &broadphase, &solver, &config),
      registry(world, contacts) {
  world.setGravity(toBt(registry.gravity));
  // Static objects never need their bounds refreshed; moved ones are active and refreshed.
  world.setForceUpdateAllAabbs(false);
}

void PhysicsWorld::Impl::syncBeforeStep(const RestRule& rule) {
  for (BodyEntry* be : registry.bodies) {
    GameObject& obj = be->rb->gameObject();
    const std::uint64_t sig = chainSig(&obj.transform(), nullptr);
    // A resting body moved by code (or rebuilt) is simulated again from where it is put.
    if (be->resting && sig != be->sig) {
      registry.wakeAround(*be->body);
      registry.wake(*be);
    }
    if (be->mode == BodyMode::Dynamic) be->preVelocity = toVec(be->body->getLinearVelocity());
    if (be->mass != be->rb->mass || be->drag != be->rb->drag ||
        be->angularDrag != be->rb->angularDrag)
      registry.configureBody(*be, false);
    bool rebuild = false;
    if (be->remote > 0) {
      for (ColliderEntry* c : be->children)
        if (chainSig(&c->collider->transform(), &obj.transform()) != c->sig) rebuild = true;
      for (ColliderEntry* t : be->triggers)
        if (chainSig(&t->collider->transform(), &obj.transform()) != t->sig) rebuild = true;
    }
    const bool moved = sig != be->sig || rebuild;
    if (sig != be->sig) {
      // Moved by code: whatever rested on it must not hang where it was.
      registry.wakeAround(*be->body);
      if (!sameScale(lossyScale(obj.transform()), be->scale)) rebuild = true;
      if (!rebuild) {
        const btTransform bodyWorld =
            poseOf(obj.transform()) * btTransform(btQuaternion::getIdentity(), be->com);
        be->body->setWorldTransform(bodyWorld);
        // A kinematic body moves (Bullet derives its velocity from the step's motion and it
        // pushes what it meets), unless it has just entered the world; dynamic and all-frozen
        // bodies are teleported.
        if (be->mode != BodyMode::Kinematic || be->placed)
          be->body->setInterpolationWorldTransform(bodyWorld);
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
      registry.rebuildBody(*be);
      if (be->mode == BodyMode::Kinematic && !be->placed)
        be->body->setInterpolationWorldTransform(before);
      if (be->mode == BodyMode::Dynamic) be->body->activate(true);
    }
    be->placed = false;
    if (be->mode != BodyMode::Dynamic) registry.sleepInPlace(*be, moved, rule);
  }
  // Triggers follow their bodies.
  for (ColliderEntry* t : registry.triggers)
    t->object->setWorldTransform(t->body->body->getWorldTransform() * t->local);
  // Colliders without a body, moved by code.
  for (std::size_t i = 0; i < registry.standalone.size(); ++i) {
    ColliderEntry* e = registry.standalone[i];
    const Transform& tr = e->collider->transform();
    const std::uint64_t sig = chainSig(&tr, nullptr);
    const bool placed = e->placed;
    e->placed = false;
    if (sig == e->sig) continue;
    e->sig = sig;
    const btTransform before = e->object->getWorldTransform();
    const btTransform w = shapeWorld(*e);
    if (!e->moved) {
      // First move: from now on it is a kinematic object, tested against more groups.
      e->moved = true;
      contacts.release(e->object);  // its pairs with resting bodies are tested again
      world.removeRigidBody(e->object);
      registry.addOwnObject(*e, nullptr);
    }
    e->object->setCollisionShape(e->shape);
    // Just entered the world: placed there, so no velocity from the old pose.
    e->object->setInterpolationWorldTransform(placed ? w : before);
    e->object->setWorldTransform(w);
  }
}

void PhysicsWorld::Impl::writeBackAfterStep() {
  for (BodyEntry* be : registry.bodies) {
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
  const RestRule rule(settings);
  syncBeforeStep(rule);
  registry.wakeStirred(rule);
  world.stepSimulation(settings.fixedStep, 0);
  ++steps;
  writeBackAfterStep();
  contacts.collect(dispatcher);
  // After the contacts: a body that rests now leaves its pairs with what it touches held.
  registry.settle(rule);
  deliver();
}

void PhysicsWorld::Impl::deliver() {
  const std::span<const ContactBegin> begins = contacts.begins();
  for (std::size_t i = 0; i < begins.size(); ++i) {
    const ContactBegin& b = begins[i];
    for (int side = 0; side < 2; ++side) {
      Collider* self = side == 0 ? b.a : b.b;
      Collider* other = side == 0 ? b.b : b.a;
      GameObject* bodyObj = side == 0 ? b.bodyObjA : b.bodyObjB;
      // A collider switched off (or whose object went inactive) since the step gets nothing.
      if (!self->isActiveAndEnabled()) continue;
      if (b.trigger) {
        auto call = [other](Component& c) { c.onTriggerEnter(*other); };
        self->gameObject().sendToComponents(call);
        if (self->isActiveAndEnabled() && bodyObj) bodyObj->sendToComponents(call);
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
      self->gameObject().sendToComponents(call);
      if (self->isActiveAndEnabled() && bodyObj) bodyObj->sendToComponents(call);
    }
  }
  contacts.clearBegins();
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

void PhysicsWorld::backendStep() {
  impl_->world.stepSimulation(impl_->settings.fixedStep, 0);
}

std::uint64_t PhysicsWorld::steps() const {
  return impl_->steps;
}

std::uint64_t PhysicsWorld::backendHeapAllocations() {
  return bulletArenaHeapAllocations();
}

void PhysicsWorld::physicsPhase(Scene&, float dt) {
  Impl& w = *impl_;
  const float fixedStep = settings.fixedStep;
  if (!(fixedStep > 0.f) || !(dt > 0.f)) return;
  if (gravity != w.registry.gravity) {
    w.registry.gravity = gravity;
    w.world.setGravity(toBt(gravity));
    for (BodyEntry* be : w.registry.bodies) w.registry.applyGravity(*be);
  }
  w.settings = settings;
  w.accumulator += static_cast<double>(dt);
  const double stepLen = static_cast<double>(fixedStep);
  int done = 0;
  while (timeReached(w.accumulator, stepLen) && done < settings.maxStepsPerFrame) {
    w.accumulator -= stepLen;
    w.step();
    ++done;
  }
  // A long hitch is not caught up on later: the backlog beyond the allowed steps is dropped.
  if (timeReached(w.accumulator, stepLen)) w.accumulator = std::fmod(w.accumulator, stepLen);
}

void PhysicsWorld::onObjectDestroyed(GameObject& o) {
  for (auto& c : o.components()) {
    if (auto* col = dynamic_cast<Collider*>(c.get()))
      impl_->registry.releaseCollider(*col);
    else if (auto* rb = dynamic_cast<RigidBody*>(c.get()))
      impl_->registry.releaseBody(*rb);
  }
}

void PhysicsWorld::registerCollider(Collider& c) {
  impl_->registry.entryOf(c);
}
void PhysicsWorld::refreshCollider(Collider& c) {
  impl_->registry.refreshCollider(c);
}
void PhysicsWorld::releaseCollider(Collider& c) {
  impl_->registry.releaseCollider(c);
}
void PhysicsWorld::registerBody(RigidBody& b) {
  impl_->registry.entryOf(b);
}
void PhysicsWorld::refreshBody(RigidBody& b) {
  impl_->registry.refreshBody(b);
}
void PhysicsWorld::bodyChanged(RigidBody& b) {
  impl_->registry.reconfigureBody(b);
}
void PhysicsWorld::wakeBody(RigidBody& b) {
  if (b.handle) impl_->registry.wake(*static_cast<BodyEntry*>(b.handle));
}
void PhysicsWorld::releaseBody(RigidBody& b) {
  impl_->registry.releaseBody(b);
}

}  // namespace eng
