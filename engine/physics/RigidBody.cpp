/*
 * Carries a body's controls over to Bullet while it is simulated, and keeps what it can while it
 * is not. awake() finds the scene's PhysicsWorld and registers there; `handle` then leads to the
 * BodyEntry that owns the Bullet body. Velocity setters and pushes ask simulated() for that body:
 * without one, velocities go to the pending fields and pushes are dropped. Changes of gravity use,
 * mode or constraints are stored first, then announced to the world.
 */
#include "engine/physics/RigidBody.h"

#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/detail/BodyEntry.h"
#include "engine/scene/Describe.h"
#include "engine/scene/Scene.h"

namespace eng {

using physics_detail::BodyEntry;
using physics_detail::BodyMode;
using physics_detail::toBt;
using physics_detail::toVec;

namespace {

Vec3 linearFactor(int c) {
  return Vec3((c & kFreezePositionX) ? 0.f : 1.f, (c & kFreezePositionY) ? 0.f : 1.f,
              (c & kFreezePositionZ) ? 0.f : 1.f);
}
Vec3 angularFactor(int c) {
  return Vec3((c & kFreezeRotationX) ? 0.f : 1.f, (c & kFreezeRotationY) ? 0.f : 1.f,
              (c & kFreezeRotationZ) ? 0.f : 1.f);
}

// The Bullet body when this component is simulated by Bullet right now, else nullptr.
btRigidBody* simulated(void* handle) {
  // A resting body still passes this test, since its mode stays Dynamic; callers that push it must
  // therefore call wakeIfResting() beforehand.
  auto* e = static_cast<BodyEntry*>(handle);
  if (!e || !e->inWorld || e->mode != BodyMode::Dynamic) return nullptr;
  return e->body;
}

}  // namespace

void RigidBody::wakeIfResting() {
  auto* e = static_cast<BodyEntry*>(handle);
  if (e && e->resting && world_) world_->wakeBody(*this);
}

// Copies the authored settings only. The handle, world and pending velocities keep their defaults,
// so two components never share one record and the copy registers through its own awake().
RigidBody::RigidBody(const RigidBody& o)
    : ComponentT<RigidBody>(o),
      mass(o.mass),
      drag(o.drag),
      angularDrag(o.angularDrag),
      useGravity_(o.useGravity_),
      kinematic_(o.kinematic_),
      constraints_(o.constraints_) {}

RigidBody::~RigidBody() {
  if (world_ && handle) world_->releaseBody(*this);
}

void RigidBody::setUseGravity(bool on) {
  if (useGravity_ == on) return;
  useGravity_ = on;
  if (world_ && handle) world_->bodyChanged(*this);
}

void RigidBody::setKinematic(bool on) {
  if (kinematic_ == on) return;
  kinematic_ = on;
  if (world_ && handle) world_->bodyChanged(*this);
}

void RigidBody::setConstraints(int flags) {
  // Unknown bits are dropped before the comparison: 3 becomes 2, which is kFreezePositionX alone.
  flags &= kFreezeAll;
  if (constraints_ == flags) return;
  constraints_ = flags;
  if (world_ && handle) world_->bodyChanged(*this);
}

Vec3 RigidBody::velocity() const {
  auto* e = static_cast<BodyEntry*>(handle);
  if (e && e->inWorld && e->mode == BodyMode::Kinematic) return toVec(e->body->getLinearVelocity());
  if (btRigidBody* b = simulated(handle)) return toVec(b->getLinearVelocity());
  // Masked again on reading because the constraints may have changed since the value was stored;
  // the stored value itself stays whole.
  return pendingVelocity_ * linearFactor(constraints_);
}

void RigidBody::setVelocity(Vec3 v) {
  v *= linearFactor(constraints_);
  // The comma expression wakes a resting body before simulated() is evaluated. A zero velocity
  // wakes nothing, so stopping a body that already lies still leaves it at rest.
  if (btRigidBody* b = (v != Vec3(0.f) ? wakeIfResting() : void(), simulated(handle))) {
    b->setLinearVelocity(toBt(v));
    if (v != Vec3(0.f)) b->activate(true);
    return;
  }
  pendingVelocity_ = v;
}

Vec3 RigidBody::angularVelocity() const {
  auto* e = static_cast<BodyEntry*>(handle);
  if (e && e->inWorld && e->mode == BodyMode::Kinematic)
    return toVec(e->body->getAngularVelocity());
  if (btRigidBody* b = simulated(handle)) return toVec(b->getAngularVelocity());
  return pendingAngular_ * angularFactor(constraints_);
}

void RigidBody::setAngularVelocity(Vec3 w) {
  w *= angularFactor(constraints_);
  if (btRigidBody* b = (w != Vec3(0.f) ? wakeIfResting() : void(), simulated(handle))) {
    b->setAngularVelocity(toBt(w));
    if (w != Vec3(0.f)) b->activate(true);
    return;
  }
  pendingAngular_ = w;
}

void RigidBody::addForce(Vec3 force, ForceMode mode) {
  wakeIfResting();
  btRigidBody* b = simulated(handle);
  if (!b) return;
  // A sleeping body would drop the push.
  b->activate(true);
  const btVector3 f = toBt(force);
  switch (mode) {
    case ForceMode::Force:
      b->applyCentralForce(f);
      break;
    case ForceMode::Impulse:
      b->applyCentralImpulse(f);
      break;
    case ForceMode::VelocityChange:
      // setLinearVelocity() ignores the linear factor, so it is applied here to keep frozen axes
      // still; the apply calls above include it themselves.
      b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor());
      break;
    case ForceMode::Acceleration:
      // Dividing by the inverse mass multiplies by the mass, which Bullet cancels again: for mass
      // 4, an acceleration of 3 becomes a force of 12. The test avoids dividing by zero.
      if (b->getInvMass() > 0.f) b->applyCentralForce(f / b->getInvMass());
      break;
  }
}

void RigidBody::addTorque(Vec3 torque, ForceMode mode) {
  wakeIfResting();
  btRigidBody* b = simulated(handle);
  if (!b) return;
  b->activate(true);
  const btVector3 t = toBt(torque);
  switch (mode) {
    case ForceMode::Force:
      b->applyTorque(t);
      break;
    case ForceMode::Impulse:
      b->applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor());
      break;
    case ForceMode::Acceleration:
      // The same change of spin as the acceleration held for one step.
      b->setAngularVelocity(b->getAngularVelocity() +
                            t * b->getAngularFactor() * btScalar(world_->settings.fixedStep));
      break;
  }
}

void RigidBody::addExplosionForce(float force, Vec3 center, float radius, float upwardsModifier,
                                  ForceMode mode) {
  btRigidBody* b = simulated(handle);
  // Written as a negation so that a NaN radius is turned away as well as zero or a negative one.
  if (!b || !(radius > 0.f)) return;
  const Vec3 com = toVec(b->getCenterOfMassPosition());
  // Falloff uses the true centre; the lowered one below only bends the direction. With force 100,
  // radius 10, the centre at the origin, the body at (4, 0, 0) and a modifier of 3, the direction
  // is (0.8, 0.6, 0), the strength 60 and the push (48, 36, 0).
  const float distance = glm::length(com - center);
  // Out of range returns before addForce(), so a distant resting body is not woken.
  if (!(distance < radius)) return;
  const Vec3 from = center - Vec3(0.f, upwardsModifier, 0.f);
  Vec3 dir = com - from;
  const float len = glm::length(dir);
  // A body right on the lowered centre has no direction to flee, so it goes straight up instead of
  // dividing by zero.
  dir = len > 1e-6f ? dir / len : Vec3(0.f, 1.f, 0.f);
  addForce(dir * (force * (1.f - distance / radius)), mode);
}

void RigidBody::describe(Describe& d) {
  d.field("mass", mass);
  d.field("drag", drag);
  d.field("angularDrag", angularDrag);
  d.field("useGravity", useGravity_);
  d.field("isKinematic", kinematic_);
  d.field("constraints", constraints_);
}

void RigidBody::awake() {
  // Must be set before registering: the setters and callbacks here reach the world only through
  // this pointer and skip it while it is null.
  world_ = &scene().system<PhysicsWorld>();
  world_->registerBody(*this);
}

void RigidBody::onEnable() {
  if (world_) world_->refreshBody(*this);
}

void RigidBody::onDisable() {
  // The same call as in onEnable(): the world reads the body's current activity and decides
  // whether it enters or leaves.
  if (world_) world_->refreshBody(*this);
}

void RigidBody::onDestroy() {
  if (world_ && handle) world_->releaseBody(*this);
}

}  // namespace eng
