/*
 * Gives a runner body its looks, sounds and crash physics, while the slot that carries it decides
 * when. The slot calls ShootCar at launch, MoneyCollected at the bank, LapDone at the end of the
 * route and BlastItUp when a wreck is over. Crashes start here when the body touches traffic, or
 * outside through the slot's trigger; both paths call the slot's SelfHit first and this class's
 * SelfHit second. Missing effects, sounds or tweens are skipped, so a partly equipped body still
 * runs.
 */
#include "game/runs/Unit.h"

#include "engine/audio/SoundSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Animator.h"
#include "engine/render/ParticleEffect.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/audio/AudioManager.h"
#include "game/flow/Root.h"
#include "game/runs/CarManager.h"
#include "game/runs/CarUnit.h"
#include "game/tween/TransformAnimations.h"

namespace game {

namespace {
constexpr float kEngineVolume = 0.75f;
constexpr float kHornVolume = 0.2f;
constexpr float kShadowAlpha = 0.4f;
constexpr float kFade = 0.33f;
constexpr float kGrow = 0.1f;
constexpr float kShrink = 0.33f;
// The crash push: strength in [275, 325), centre 0.2 below the contact, radius 3; torque
// components in [-350, 350).
constexpr int kBlastMin = 275;
constexpr int kBlastEnd = 325;
constexpr float kBlastDrop = 0.2f;
constexpr float kBlastRadius = 3.f;
constexpr int kSpinMin = -350;
constexpr int kSpinEnd = 350;

TransformAnimations* tweens() {
  return Root::ins ? Root::ins->Tanim : nullptr;
}

// Changes alpha alone: red, green and blue are taken from the sprite as it is at the call.
void fadeTo(eng::Sprite* s, float alpha) {
  TransformAnimations* ta = tweens();
  if (!s || !ta) return;
  const eng::Color c = s->color;
  ta->changeColor(s, eng::Color(c.r, c.g, c.b, alpha), kFade, "l", 0.f);
}

// The object is activated before playing because an earlier wreck may have left it inactive.
void showAndPlay(eng::ParticleEffect* fx) {
  if (!fx) return;
  fx->gameObject().setActive(true);
  fx->play();
}

void hide(eng::ParticleEffect* fx) {
  if (fx) fx->gameObject().setActive(false);
}
}  // namespace

AudioManager* Unit::audio() const {
  if (!parent || !parent->carParent || !parent->carParent->root) return nullptr;
  return parent->carParent->root->audioM;
}

// Does nothing on a body without an animator, so callers need not check the kind of body.
void Unit::trigger(const char* name) {
  if (haveAnimator && anim) anim->setTrigger(name);
}

void Unit::awake() {
  // The authored size is read once, before any pick-up or crash has scaled the stash to zero; the
  // pick-up grows it back to this value.
  if (cashStash) StashVector = cashStash->transform().localScale();
}

void Unit::ShootCar() {
  trigger("StartRun");
  // A crash may have pushed the body away from its slot, so it is put back at the slot's origin,
  // unrotated.
  transform().setLocalPosition(eng::Vec3(0.f));
  transform().setLocalEulerAngles(eng::Vec3(0.f));
  if (AudioManager* a = audio(); a && SourceAudio)
    a->playAudio(EngineName, SourceAudio, kEngineVolume, false, true);
  for (eng::Collider* c : col)
    if (c) c->setEnabled(true);
  if (moneyFlush) moneyFlush->stop();
  // The same tween call grows and shrinks; the target decides. Here it brings back meshes that the
  // last lap shrank to 0.
  if (TransformAnimations* ta = tweens())
    for (eng::Transform* m : CarMesh)
      if (m) ta->scaleDownObj(m, eng::Vec3(1.f), kGrow, "eo", 0.f);
  if (cashStash) cashStash->setActive(false);
  fadeTo(shadow, kShadowAlpha);
}

void Unit::MoneyCollected() {
  trigger("CashCarry");
  // Set to zero before the stash is shown, so it does not appear at full size before growing.
  if (cashStash) cashStash->transform().setLocalScale(eng::Vec3(0.f));
  showAndPlay(moneyFlush);
  if (cashStash) cashStash->setActive(true);
  if (AudioManager* a = audio()) a->playAudio("ItemCollect", 1.f, false);
  if (TransformAnimations* ta = tweens(); ta && cashStash)
    ta->scaleDownObj(&cashStash->transform(), StashVector, kGrow, "eo", 0.f);
}

void Unit::LapDone() {
  trigger("LapDone");
  if (selfPlayer) selfPlayer->setEnabled(false);
  fadeTo(shadow, 0.f);
  for (eng::Collider* c : col)
    if (c) c->setEnabled(true);
  AudioManager* a = audio();
  if (a && SourceAudio) a->removeObj(SourceAudio, false);
  if (a) a->playAudio("SoftTing", 1.f, false);
  if (moneyFlush) moneyFlush->stop();
  // The slot waits 1 s after this call before it reports the lap, which leaves room for the
  // shrink.
  if (TransformAnimations* ta = tweens())
    for (eng::Transform* m : CarMesh)
      if (m) ta->scaleDownObj(m, eng::Vec3(0.f), kShrink, "ei", 0.f);
}

void Unit::BlastItUp() {
  trigger("Exit");
  hide(HitFlash);
  hide(AfterHitSmoke);
  hide(moneyFlush);
  hide(MoneySpreadEffect);
}

void Unit::PlayerHitSelf() {
  trigger("HitHuman");
}

void Unit::onCollisionEnter(const eng::Collision& c) {
  // A slot that has already crashed ignores further contacts, whichever path caused the crash.
  if (!parent || parent->used) return;
  const eng::GameObject* other = c.collider ? &c.collider->gameObject() : c.gameObject;
  if (!other || !other->compareTag("Trafic")) return;
  trigger("HitHuman");
  // Without contact points, the position of the other object stands in for the place of impact.
  const eng::Vec3 point = c.contactCount > 0 ? c.contact(0).point : other->transform().position();
  // The slot must stop travelling before the body is released and pushed. Its cash flag survives
  // this call, and the next one reads it.
  parent->SelfHit(point);
  SelfHit(point);
}

void Unit::onTriggerEnter(eng::Collider& other) {
  // An overlap with traffic just sounds the horn; a crash needs a solid contact.
  if (!other.gameObject().compareTag("Trafic")) return;
  if (AudioManager* a = audio()) a->playAudio("Horn", kHornVolume, false);
}

void Unit::SelfHit(eng::Vec3 point) {
  AudioManager* am = audio();
  TransformAnimations* ta = tweens();
  // Cash is spilled if the crash comes after the bank; before it, the stash is still hidden.
  if (parent && parent->MoneyCollected) {
    if (ta && cashStash)
      ta->scaleDownObj(&cashStash->transform(), eng::Vec3(0.f), kShrink, "ei", 0.f);
    showAndPlay(MoneySpreadEffect);
    if (am && MoneySpill) am->playAudio("MoneyRain", MoneySpill, 1.f, false, false);
  }
  fadeTo(shadow, 0.f);
  if (selfPlayer) selfPlayer->setEnabled(false);
  showAndPlay(HitFlash);
  if (am) am->playAudio(HitSound, 1.f, false);
  showAndPlay(AfterHitSmoke);
  // The body is frozen while travelling, so it has to be released for the push to move it.
  if (rgbd) {
    rgbd->setConstraints(eng::kFreezeNone);
    rgbd->setUseGravity(true);
  }
  if (moneyFlush) moneyFlush->stop();
  // A body with an animator gets no push, draws no random numbers and leaves lastBlast_ as it was.
  if (!haveAnimator) {
    eng::Random& rnd = random();
    lastBlast_.strength = static_cast<float>(rnd.range(kBlastMin, kBlastEnd));
    // A contact at height 0.5 puts the centre at 0.3, so what lies above it is thrown upwards.
    lastBlast_.center = eng::Vec3(point.x, point.y - kBlastDrop, point.z);
    // Drawn in the order a, b, c.
    const int a = rnd.range(kSpinMin, kSpinEnd);
    // Separate statements fix the order of the draws; as constructor arguments the calls could be
    // evaluated in any order.
    const int b = rnd.range(kSpinMin, kSpinEnd);
    const int c = rnd.range(kSpinMin, kSpinEnd);
    lastBlast_.torque =
        eng::Vec3(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c));
    ++lastBlast_.count;
    // The values are drawn and recorded even without a rigid body, so the random sequence does not
    // depend on having one.
    if (rgbd) {
      rgbd->addExplosionForce(lastBlast_.strength, lastBlast_.center, kBlastRadius, 0.f,
                              eng::ForceMode::Force);
      rgbd->addTorque(lastBlast_.torque, eng::ForceMode::Impulse);
    }
  }
}

void Unit::describe(eng::Describe& d) {
  d.field("parent", parent);
  d.field("SourceAudio", SourceAudio);
  d.field("MoneySpill", MoneySpill);
  d.field("moneyFlush", moneyFlush);
  d.field("HitFlash", HitFlash);
  d.field("AfterHitSmoke", AfterHitSmoke);
  d.field("MoneySpreadEffect", MoneySpreadEffect);
  d.field("CarMesh", CarMesh);
  d.field("shadow", shadow);
  d.field("cashStash", cashStash);
  d.field("rgbd", rgbd);
  d.field("selfPlayer", selfPlayer);
  d.field("col", col);
  d.field("EngineName", EngineName);
  d.field("HitSound", HitSound);
  d.field("haveAnimator", haveAnimator);
  d.field("anim", anim);
  d.method("PlayerHitSelf", &Unit::PlayerHitSelf);
}

}  // namespace game
