/*
 * Connects a component to its owner: the transform, scene, clock and random source are all reached
 * through it. The accessors dereference the owner unchecked, so they need an attached component,
 * whereas enabling and the routine calls tolerate a missing one.
 */
#include "engine/scene/Component.h"

#include "engine/core/Random.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace eng {

Component::~Component() = default;

Transform& Component::transform() const {
  return owner_->transform();
}
Scene& Component::scene() const {
  return owner_->scene();
}

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Runs after the flag has changed, so the scene sees the new state; repeated values return
  // earlier and notify nobody.
  if (owner_) owner_->scene().componentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_ && owner_->activeInHierarchy();
}

const char* Component::typeName() const {
  return ComponentRegistry::instance().nameOf(*this);
}

// On an inactive, detached or dying owner the routine is dropped silently, not deferred.
void Component::startRoutine(Routine r) {
  if (!owner_ || !owner_->activeInHierarchy() || owner_->destroying()) return;
  scene().routines().start(*this, RoutineScheduler::kUnnamed, std::move(r));
}

void Component::startRoutine(std::string_view name, Routine r) {
  if (!owner_ || !owner_->activeInHierarchy() || owner_->destroying()) return;
  scene().routines().start(*this, RoutineScheduler::hashName(name), std::move(r));
}

// The count check spares components without routines the hashing and the scheduler call.
void Component::stopRoutine(std::string_view name) {
  if (!owner_ || routineCount_ == 0) return;
  scene().routines().stop(*this, RoutineScheduler::hashName(name));
}

void Component::stopAllRoutines() {
  if (!owner_ || routineCount_ == 0) return;
  scene().routines().stopAll(*this);
}

float Component::deltaTime() const {
  return owner_->scene().clock().deltaTime();
}
double Component::time() const {
  return owner_->scene().clock().time();
}
Random& Component::random() const {
  return owner_->scene().random();
}

}  // namespace eng
