/*
 * Runs one money item from drop to return. SpawnHere resets it, lets it fall and starts a timeout;
 * a pedestrian's touch, the timeout or the manager then makes it shrink, and after a short delay
 * it is deactivated and handed back to the manager. The flag used marks the vanishing phase and is
 * cleared by the next drop.
 */
#include "game/money/MoneyUnit.h"

#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/flow/Root.h"
#include "game/money/MoneyManager.h"
#include "game/tween/TransformAnimations.h"

namespace game {

namespace {
constexpr float kFullScale = 3.f;
constexpr float kPop = 0.1f;
constexpr float kTimeout = 100.f;
constexpr float kReturnDelay = 0.15f;

// Null when there is no Root; callers then skip the tween, so a dropped item would stay at scale
// zero.
TransformAnimations* tweens() {
  return Root::ins ? Root::ins->Tanim : nullptr;
}
}  // namespace

void MoneyUnit::SpawnHere(eng::Vec3 pos) {
  used = false;
  transform().setLocalScale(eng::Vec3(0.f));
  if (TransformAnimations* ta = tweens())
    ta->scaleDownObj(&transform(), eng::Vec3(kFullScale), kPop, "l", 0.f);
  // A reused item may still carry the motion of its last fall, so both velocities are cleared
  // before it is moved.
  if (rgbd) {
    rgbd->setAngularVelocity(eng::Vec3(0.f));
    rgbd->setVelocity(eng::Vec3(0.f));
  }
  transform().setPosition(pos);
  if (rgbd) {
    rgbd->setKinematic(false);
    rgbd->setUseGravity(true);
  }
  eng::Random& rnd = random();
  const int a = rnd.range(0, 360);
  const int b = rnd.range(0, 360);
  const int c = rnd.range(0, 360);
  transform().setEulerAngles(
      eng::Vec3(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c)));
  startRoutine("GetBackMoneyIe", GetBackMoneyIe());
}

void MoneyUnit::shrinkAway() {
  used = true;
  if (TransformAnimations* ta = tweens())
    ta->scaleDownObj(&transform(), eng::Vec3(0.f), kPop, "l", 0.f);
}

void MoneyUnit::MoneyRemoveInstant() {
  shrinkAway();
  // Cancels the pending timeout and any earlier ReturnObject, so a single hand-back remains and
  // its delay starts afresh.
  stopAllRoutines();
  startRoutine("ReturnObject", ReturnObject());
}

void MoneyUnit::onCollisionEnter(const eng::Collision& c) {
  // Further contacts while shrinking must not restart the return delay.
  if (used) return;
  const eng::GameObject* other = c.collider ? &c.collider->gameObject() : c.gameObject;
  if (!other || !other->compareTag("Human")) return;
  MoneyRemoveInstant();
}

eng::Routine MoneyUnit::GetBackMoneyIe() {
  co_await eng::wait(kTimeout);
  // Repeats the steps of MoneyRemoveInstant without its stopAllRoutines, which would also cover
  // this running routine.
  shrinkAway();
  startRoutine("ReturnObject", ReturnObject());
}

eng::Routine MoneyUnit::ReturnObject() {
  co_await eng::wait(kReturnDelay);
  // Deactivating ends this routine at its next wait; the hand-back below still runs.
  gameObject().setActive(false);
  if (moneyMang) moneyMang->MoneyCollected(this);
}

void MoneyUnit::describe(eng::Describe& d) {
  d.field("moneyMang", moneyMang);
  d.field("rgbd", rgbd);
  d.method("MoneyRemoveInstant", &MoneyUnit::MoneyRemoveInstant);
}

}  // namespace game
