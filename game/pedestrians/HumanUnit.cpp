/*
 * Runs one pedestrian's visit. StartHumanMovement resets the body and starts two routines, one
 * walking the object to its target and then protesting, the other swaying the mesh. Money contacts
 * are counted, and the sixth reports satisfaction and sends the pedestrian away, as the manager
 * can also do through forceRemove. Leaving shrinks the mesh, shows a rising icon, stops both
 * routines and finally reports back to the manager, which deactivates the object for reuse.
 */
#include "game/pedestrians/HumanUnit.h"

#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Describe.h"
#include "engine/scene/Scene.h"
#include "game/audio/AudioManager.h"
#include "game/flow/Root.h"
#include "game/money/MoneyManager.h"
#include "game/pedestrians/HumanManager.h"
#include "game/tween/TransformAnimations.h"

namespace game {

namespace {

Root* rootOf(const HumanManager* m) {
  return m ? m->root : nullptr;
}

// Prefers the library of the manager's Root and falls back to the global instance; the result can
// still be null, so callers check it.
TransformAnimations* tweensOf(const HumanManager* m) {
  Root* r = rootOf(m);
  return r && r->Tanim ? r->Tanim : TransformAnimations::ins;
}

// The tween library's Linar curve at t, clamped to [0, 1]; a straight line without a library.
float linar(const TransformAnimations* tw, float t) {
  return eng::clamp01(tw ? tw->Linar.evaluate(t) : t);
}

}  // namespace

void HumanUnit::describe(eng::Describe& d) {
  d.field("mang", mang);
  d.field("stars", stars);
  d.field("HumanMesh", HumanMesh);
  d.field("currencyIcon", currencyIcon);
  d.method("forceRemove", &HumanUnit::forceRemove);
}

void HumanUnit::awake() {
  col = gameObject().getComponent<eng::Collider>();
}

void HumanUnit::play(const char* name) {
  Root* r = rootOf(mang);
  if (r && r->audioM) r->audioM->playAudio(name, 1.f, false);
}

void HumanUnit::StartHumanMovement(eng::Transform* startPoint, eng::Vec3 finalPos) {
  if (col) col->setEnabled(true);
  // The previous visit ended with the mesh shrunk to zero and perhaps turned or raised by the sway
  // or the protest jump. Only its x rotation is kept.
  if (HumanMesh) {
    const eng::Vec3 e = HumanMesh->eulerAngles();
    HumanMesh->setEulerAngles(eng::Vec3(e.x, 0.f, 0.f));
    HumanMesh->setLocalScale(eng::Vec3(1.f));
    HumanMesh->setLocalPosition(eng::Vec3(0.f));
  }
  MoneyCollected = 0;
  eng::Transform& node = transform();
  if (startPoint) node.setPosition(startPoint->position());
  node.lookAt(finalPos);
  // Keeps only the heading, so the pedestrian stands upright even when the target lies higher or
  // lower than the start.
  node.setEulerAngles(eng::Vec3(0.f, node.eulerAngles().y, 0.f));
  startRoutine("MovePlayerIe", MovePlayerIe(finalPos));
  startRoutine("CreateMovementEffectIe", CreateMovementEffectIe());
}

eng::Routine HumanUnit::MovePlayerIe(eng::Vec3 finalPos) {
  eng::Transform& node = transform();
  const TransformAnimations* tween = tweensOf(mang);
  double time = 0.0;
  // A pace in seconds per unit, drawn once per walk.
  float timeEffect = scene().random().range(0.75f, 2.1f);
  const eng::Vec3 pos = node.position();
  const eng::Vec3 targetPos = finalPos;
  // Turns the pace into a total duration: 4 units at 1.5 seconds per unit take 6 seconds.
  timeEffect *= glm::distance(pos, targetPos);
  while (!eng::timeReached(time, timeEffect)) {
    // Each frame is computed from the fixed start point, so rounding errors do not add up along
    // the way.
    node.setPosition(pos + (targetPos - pos) * linar(tween, static_cast<float>(time) / timeEffect));
    time += deltaTime();
    co_await eng::nextFrame();
  }
  node.setPosition(targetPos);
  // The ground position is stored once and both halves of the jump are set from it, so repeated
  // jumps do not drift.
  const eng::Vec3 startPos = HumanMesh ? HumanMesh->position() : node.position();
  scene().trace().event("human", {{"what", "arrived"}, {"name", gameObject().name()}});
  play("DarkNoti");
  co_await eng::wait(1.f);
  // Protests until the routine is stopped. Each round lasts 2 seconds, one up and one down, and
  // ends with a report; after the 1 second pause above, the first report comes 3 seconds after
  // arrival.
  for (;;) {
    play("Angry");
    if (HumanMesh) HumanMesh->setPosition(startPos + eng::Vec3(0.f, 1.f, 0.f));
    co_await eng::wait(1.f);
    if (HumanMesh) HumanMesh->setPosition(startPos);
    co_await eng::wait(1.f);
    if (mang) mang->ReportAnger();
  }
}

eng::Routine HumanUnit::CreateMovementEffectIe() {
  for (;;) {
    // Swings the mesh between -5 and 5 degrees every 0.33 seconds. Only the mesh turns, so the
    // object's heading is unaffected.
    co_await eng::wait(0.33f);
    if (HumanMesh) HumanMesh->setEulerAngles(eng::Vec3(HumanMesh->eulerAngles().x, -5.f, 0.f));
    co_await eng::wait(0.33f);
    if (HumanMesh) HumanMesh->setEulerAngles(eng::Vec3(HumanMesh->eulerAngles().x, 5.f, 0.f));
  }
}

void HumanUnit::onCollisionEnter(const eng::Collision& c) {
  // Once the count has reached 6 the pedestrian is satisfied, and further contacts must not report
  // it again.
  if (MoneyCollected > 5) return;
  const eng::GameObject* other = c.collider ? &c.collider->gameObject() : c.gameObject;
  if (!other || !other->compareTag("Money")) return;
  ++MoneyCollected;
  // Contacts 1 to 5 only play the collecting sound; the sixth falls through to the satisfied
  // branch.
  if (MoneyCollected < 6) {
    play("MoneyCollect");
    return;
  }
  play("SuckedIn");
  scene().trace().event("human", {{"what", "satisfied"}, {"name", gameObject().name()}});
  if (mang) mang->ReportSatisfaction();
  forceRemove();
}

void HumanUnit::forceRemove() {
  if (stars) stars->play();
  // With the collider off, the departing pedestrian stops meeting money.
  if (col) col->setEnabled(false);
  if (TransformAnimations* tw = tweensOf(mang); tw && HumanMesh)
    tw->scaleDownObj(HumanMesh, eng::Vec3(0.f), 0.33f, "l", 0.f);
  startRoutine("CallHumanBackIe", CallHumanBackIe());
}

eng::Routine HumanUnit::CallHumanBackIe() {
  if (currencyIcon) {
    currencyIcon->gameObject().setActive(true);
    eng::Transform& icon = currencyIcon->transform();
    icon.setLocalPosition(eng::Vec3(0.f, 1.f, 0.f));
    const eng::Color c = currencyIcon->color;
    // Starts the icon transparent so that the first colour tween fades it in.
    currencyIcon->color = eng::Color(c.r, c.g, c.b, 0.f);
    if (TransformAnimations* tw = tweensOf(mang)) {
      tw->changeColor(currencyIcon, eng::Color(1.f, 1.f, 1.f, 1.f), 0.1f, "l", 0.f);
      // The fade-out waits for the 0.1 second fade-in; 0.1 + 0.8 gives the 0.9 seconds of the
      // icon's move.
      tw->changeColor(currencyIcon, eng::Color(1.f, 1.f, 1.f, 0.f), 0.8f, "eo", 0.1f);
      // "eo" is not "w": the move runs in local coordinates.
      tw->makeObjMove(&icon, eng::Vec3(0.f, 5.f, 0.f), "eo", 0.9f, "l", 0.f);
    }
    Root* r = rootOf(mang);
    if (r && r->money && r->money->transform().parent())
      icon.lookAt(r->money->transform().parent()->position());
  }
  // Slightly longer than the 0.33 second shrink, so the mesh has vanished before walking and
  // swaying stop.
  co_await eng::wait(0.35f);
  stopRoutine("MovePlayerIe");
  stopRoutine("CreateMovementEffectIe");
  // Leaves the icon time to finish: 0.35 + 0.9 = 1.25 seconds in all, against 0.9 for its tweens.
  co_await eng::wait(0.9f);
  if (currencyIcon) currencyIcon->gameObject().setActive(false);
  // Reporting back deactivates this pedestrian, which ends this routine too.
  if (mang) mang->ReportHumanBack(this);
}

}  // namespace game
