/*
 * Ties a collider's life to the PhysicsWorld, which is looked up in awake; until then the other
 * callbacks do nothing. Enabling and disabling both just ask for a refresh, and the world works
 * out the new state.
 */
#include "engine/physics/Collider.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/detail/BodyEntry.h"
#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace eng {

// The handle and world stay null: a copied handle would make two colliders release the same entry.
Collider::Collider(const Collider& o)
    : Component(o), isTrigger(o.isTrigger), center(o.center), shape_(o.shape_) {}

Collider::~Collider() {
  // The handle is tested because onDestroy may have released the entry already.
  if (world_ && handle) world_->releaseCollider(*this);
}

// An attached collider answers from its entry. Otherwise the nearest enabled body upwards is
// returned, even one that has no physics entry yet.
RigidBody* Collider::attachedRigidbody() const {
  if (handle) {
    auto* e = static_cast<physics_detail::ColliderEntry*>(handle);
    if (e->body) return e->body->rb;
  }
  // Not attached: the body it would belong to.
  for (const Transform* t = &transform(); t; t = t->parent()) {
    RigidBody* rb = t->gameObject().getComponent<RigidBody>();
    if (rb && rb->enabled()) return rb;
  }
  return nullptr;
}

void Collider::describe(Describe& d) {
  d.field("isTrigger", isTrigger);
  d.field("center", center);
}

void Collider::awake() {
  world_ = &scene().system<PhysicsWorld>();
  world_->registerCollider(*this);
}

void Collider::onEnable() {
  if (world_) world_->refreshCollider(*this);
}

void Collider::onDisable() {
  if (world_) world_->refreshCollider(*this);
}

void Collider::onDestroy() {
  if (world_ && handle) world_->releaseCollider(*this);
}

void BoxCollider::describe(Describe& d) {
  Collider::describe(d);
  d.field("size", size);
}

void SphereCollider::describe(Describe& d) {
  Collider::describe(d);
  d.field("radius", radius);
}

void CapsuleCollider::describe(Describe& d) {
  Collider::describe(d);
  d.field("radius", radius);
  d.field("height", height);
  d.field("direction", direction);
}

}  // namespace eng
