/*
 * Changes one value of a scene object over time, such as a position, scale, colour or volume, by
 * running a routine that writes it once per frame. Most public methods check the target for null,
 * wrap it in a handle, pick a curve by key and start the shared loop `runTween` with a pair of
 * read and write lambdas. The pulse and the named material colour have loops of their own, and the
 * delayed activation only waits and acts once. Routines keep pointers to this component's curves
 * and to the clock, so both must outlive them. `awake` publishes the component through `ins`, and
 * `onDestroy` withdraws it.
 */
#include "game/tween/TransformAnimations.h"

#include "engine/audio/SoundSource.h"
#include "engine/core/Clock.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/UiImage.h"
#include "engine/render/UiRawImage.h"
#include "engine/render/UiRect.h"
#include "engine/render/UiText.h"
#include "engine/render/UiTextLabel.h"
#include "engine/render/WorldTextLabel.h"
#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"

namespace game {

// Null before the first `awake` and again after the current holder is destroyed, so code that may
// run at those times has to check it.
TransformAnimations* TransformAnimations::ins = nullptr;

namespace {

// Progress of a tween at `timer`: the curve at timer / effectTime, held within 0..1. A tween of
// no duration at all is complete from its first frame (rather than dividing 0 by 0).
float progress(const eng::Curve& curve, float timer, float effectTime) {
  if (effectTime == 0.f) return 1.f;
  // The clamp applies to the curve's result, not to its input, so a curve that overshoots 1 or
  // dips below 0 is cut flat there. With timer 0.5 and effectTime 2 the curve is read at 0.25.
  return eng::clamp01(curve.evaluate(timer / effectTime));
}

// start + (goal - start) * p, component by component; p = 1 gives the goal exactly.
template <class V>
V blend(const V& start, const V& goal, float p) {
  // Returning the goal itself avoids the rounding error that start + (goal - start) can leave.
  // Below 1 the sum is used: from 2 to 10 at p = 0.25 gives 4.
  if (p >= 1.f) return goal;
  return start + (goal - start) * p;
}

// Rotations: a normalised blend along the shorter way.
template <>
eng::Quat blend(const eng::Quat& start, const eng::Quat& goal, float p) {
  if (p >= 1.f) return goal;
  eng::Quat to = goal;
  // A quaternion and its negative are the same rotation. A negative dot product means the two lie
  // on opposite halves of the sphere, where blending the numbers would turn the long way round, so
  // the goal is negated first.
  if (glm::dot(start, to) < 0.f) to = -to;
  eng::Quat q(start.w + (to.w - start.w) * p, start.x + (to.x - start.x) * p,
              start.y + (to.y - start.y) * p, start.z + (to.z - start.z) * p);
  // A component-wise blend of two unit quaternions falls inside the unit sphere, so it has to be
  // scaled back to length 1 to be a rotation again.
  const float len = glm::length(q);
  // After the sign flip two unit inputs cannot cancel out, so the fallback to the goal matters
  // only for degenerate input such as an all-zero quaternion, where the division would be by zero.
  return len > 0.f ? q / len : goal;
}

// A target that lives as long as the scene (materials are scene assets, not objects).
template <class T>
struct Lasting {
  // Offers the same `get()` as a weak handle, so `runTween` can take either. Nothing here notices
  // the target's end of life, so the pointer must stay valid for the whole tween.
  T* ptr;
  T* get() const { return ptr; }
};

// The frame loop shared by every single-value tween. `target` is re-resolved on every use, so a
// target destroyed meanwhile ends the tween without another write.
template <class Ref, class Value, class Read, class Write>
eng::Routine runTween(const eng::Clock* clock, Ref target, Value goal, float effectTime,
                      const eng::Curve* anims, float delay, Read read, Write write) {
  co_await eng::wait(delay);
  auto* t = target.get();
  if (!t) co_return;
  // Read after the delay, so whatever changed the value during the wait becomes the starting
  // point. It is read once: changes made by others while the tween runs are overwritten on the
  // next frame.
  const Value start = read(*t);
  double timer = 0.0;  // sums of frame times in double, as the engine's time rule wants
  while (!eng::timePassed(timer, effectTime)) {
    // The routine was suspended since the last use, and the target may have been destroyed in
    // between, so the old pointer must not be reused.
    t = target.get();
    if (!t) co_return;
    write(*t, blend(start, goal, progress(*anims, static_cast<float>(timer), effectTime)));
    // Time advances after the write, so the first frame shows the curve at 0 and the start of the
    // tween is not skipped.
    timer += clock->deltaTime();
    co_await eng::nextFrame();
  }
  // The loop usually stops short of the end. With effectTime 0.1 and frames of 0.04 it writes at
  // 0, 0.04 and 0.08; at 0.12 the time has passed and this write lands the goal. It also makes the
  // end exact for a curve that does not finish at 1.
  if ((t = target.get())) write(*t, goal);
}

// The handle is made when the tween is requested, before any delay, so the pointer has to be valid
// only at the call and a target destroyed during the wait is still noticed.
template <class C>
eng::Weak<C> weakOf(C* c) {
  return c->gameObject().weak(c);
}

eng::Weak<eng::Transform> weakOf(eng::Transform* t) {
  return t->gameObject().weak(t);
}

// The colour members that differ only in their target type: each has a public `color`.
template <class C>
eng::Routine colorTween(const eng::Clock* clock, C* target, eng::Color goal, float effectTime,
                        const eng::Curve* anims, float delay) {
  // This function is not a coroutine itself: it builds the handle at once and passes on the
  // routine of `runTween`, which the caller must start.
  return runTween(
      clock, weakOf(target), goal, effectTime, anims, delay, [](C& c) { return c.color; },
      [](C& c, eng::Color v) { c.color = v; });
}

// One value of a scene node in both spaces, read and written through the node's accessors.
template <class V>
struct NodeValue {
  // Member function pointers for one space; the getter and setter must belong to the same space,
  // or the tween would start from a value measured in another one.
  struct Access {
    V (eng::Transform::*read)() const;
    void (eng::Transform::*write)(V);
  };
  Access world, local;
};
const NodeValue<eng::Vec3> kPosition{
    {&eng::Transform::position, &eng::Transform::setPosition},
    {&eng::Transform::localPosition, &eng::Transform::setLocalPosition}};
const NodeValue<eng::Vec3> kEulerAngles{
    {&eng::Transform::eulerAngles, &eng::Transform::setEulerAngles},
    {&eng::Transform::localEulerAngles, &eng::Transform::setLocalEulerAngles}};
const NodeValue<eng::Quat> kRotation{
    {&eng::Transform::rotation, &eng::Transform::setRotation},
    {&eng::Transform::localRotation, &eng::Transform::setLocalRotation}};

// The move and rotate members: `value` of the node in world space when `world` is "w", else in
// local space, as a tween of `lib`.
template <class V>
void nodeTween(TransformAnimations& lib, const NodeValue<V>& value, eng::Transform* trans, V goal,
               std::string_view world, float effectTime, std::string_view curve, float delay) {
  if (!trans) return;
  // The space is chosen once and copied into both lambdas, so reading and writing cannot diverge
  // and nothing refers to the caller's `world` text after the call. The comparison is exact: "W"
  // means local.
  const typename NodeValue<V>::Access a = world == "w" ? value.world : value.local;
  lib.startRoutine(runTween(
      &lib.scene().clock(), weakOf(trans), goal, effectTime, &lib.curveFor(curve), delay,
      [a](eng::Transform& t) { return (t.*a.read)(); },
      [a](eng::Transform& t, V x) { (t.*a.write)(x); }));
}

}  // namespace

// Returns a reference to the member, not a copy. Tweens keep its address and evaluate it every
// frame, so replacing a curve's contents also alters the tweens already running on it.
const eng::Curve& TransformAnimations::curveFor(std::string_view key) const {
  if (key == "l") return Linar;
  if (key == "ei") return easeIn;
  if (key == "eo") return easeOut;
  return easeInOut;
}

void TransformAnimations::tweenObj(eng::Transform* trans, float percentage, float effectTime) {
  if (!trans) return;
  startRoutine(_tweenObj(weakOf(trans), percentage, effectTime, &easeIn, &easeOut));
}

// Both halves work from one scale read at the start, rather than being two chained tweens, so the
// way back aims at the original scale and not at whatever the first half left.
eng::Routine TransformAnimations::_tweenObj(eng::Weak<eng::Transform> trans, float percentage,
                                            float effectTime, const eng::Curve* inCurve,
                                            const eng::Curve* OutCurve) {
  eng::Transform* t = trans.get();
  if (!t) co_return;
  const eng::Vec3 intialScale = t->localScale();
  // `percentage` is a plain factor: 1.2 turns a scale of (1, 2, 1) into (1.2, 2.4, 1.2), while 120
  // would enlarge it 120 times. A factor below 1 makes the pulse shrink first.
  const eng::Vec3 swollen = intialScale * percentage;
  const float itweenTime = effectTime * 0.5f;
  double timer = 0.0;
  while (!eng::timePassed(timer, itweenTime)) {
    if (!(t = trans.get())) co_return;
    t->setLocalScale(
        blend(intialScale, swollen, progress(*inCurve, static_cast<float>(timer), itweenTime)));
    timer += deltaTime();
    co_await eng::nextFrame();
  }
  // Restarting from 0 drops the small overrun of the first half. No frame passes between the
  // loops, so the second one begins at the swollen scale in the same frame. With an effectTime of
  // 0 each loop writes once, showing the swollen scale for a single frame.
  timer = 0.0;
  while (!eng::timePassed(timer, itweenTime)) {
    if (!(t = trans.get())) co_return;
    t->setLocalScale(
        blend(swollen, intialScale, progress(*OutCurve, static_cast<float>(timer), itweenTime)));
    timer += deltaTime();
    co_await eng::nextFrame();
  }
  if ((t = trans.get())) t->setLocalScale(intialScale);
}

// Despite the name, nothing limits the direction: a target larger than the current scale makes the
// node grow.
void TransformAnimations::scaleDownObj(eng::Transform* trans, eng::Vec3 tragetScale,
                                       float effectTime, std::string_view curve, float delay) {
  if (!trans) return;
  startRoutine(runTween(
      &scene().clock(), weakOf(trans), tragetScale, effectTime, &curveFor(curve), delay,
      [](eng::Transform& t) { return t.localScale(); },
      [](eng::Transform& t, eng::Vec3 v) { t.setLocalScale(v); }));
}

void TransformAnimations::volumeChange(eng::SoundSource* trans, float tragetScale, float effectTime,
                                       std::string_view curve, float delay) {
  if (!trans) return;
  startRoutine(runTween(
      &scene().clock(), weakOf(trans), tragetScale, effectTime, &curveFor(curve), delay,
      [](eng::SoundSource& s) { return s.volume(); },
      [](eng::SoundSource& s, float v) { s.setVolume(v); }));
}

void TransformAnimations::makeObjMove(eng::UiRect* trans, eng::Vec3 targetPos, float effectTime,
                                      std::string_view curve, float delay) {
  if (!trans) return;
  // The goal is cut down to two components here because the value type of the tween follows from
  // it and must match `anchoredPosition`.
  startRoutine(runTween(
      &scene().clock(), weakOf(trans), eng::Vec2(targetPos.x, targetPos.y), effectTime,
      &curveFor(curve), delay, [](eng::UiRect& r) { return r.anchoredPosition; },
      [](eng::UiRect& r, eng::Vec2 v) { r.anchoredPosition = v; }));
}

void TransformAnimations::makeObjMove(eng::Transform* trans, eng::Vec3 targetPos,
                                      std::string_view world, float effectTime,
                                      std::string_view curve, float delay) {
  nodeTween(*this, kPosition, trans, targetPos, world, effectTime, curve, delay);
}

void TransformAnimations::makeObjRotate(eng::Transform* trans, eng::Vec3 targetPos,
                                        std::string_view world, float effectTime,
                                        std::string_view curve, float delay) {
  // Each angle is blended on its own, so going from 350 to 10 degrees passes through 180 at the
  // halfway point instead of crossing 0. The quaternion overload takes the shorter way.
  nodeTween(*this, kEulerAngles, trans, targetPos, world, effectTime, curve, delay);
}

void TransformAnimations::makeObjRotate(eng::Transform* trans, eng::Quat targetPos,
                                        std::string_view world, float effectTime,
                                        std::string_view curve, float delay) {
  nodeTween(*this, kRotation, trans, targetPos, world, effectTime, curve, delay);
}

void TransformAnimations::changeColor(eng::UiRawImage* mat, eng::Color newColor, float effectTime,
                                      std::string_view curve, float delay) {
  if (!mat) return;
  startRoutine(colorTween(&scene().clock(), mat, newColor, effectTime, &curveFor(curve), delay));
}

void TransformAnimations::changeColor(eng::Material* mat, eng::Color newColor, float effectTime,
                                      std::string_view curve, float delay) {
  if (!mat) return;
  // A material's colour is reached through accessors and it has no weak handle here, so this
  // overload calls `runTween` directly instead of `colorTween`.
  startRoutine(runTween(
      &scene().clock(), Lasting<eng::Material>{mat}, newColor, effectTime, &curveFor(curve), delay,
      [](eng::Material& m) { return m.color(); },
      [](eng::Material& m, eng::Color v) { m.setColor(v); }));
}

void TransformAnimations::changeColor(eng::Material* mat, std::string_view field,
                                      eng::Color newColor, float effectTime, std::string_view curve,
                                      float delay) {
  if (!mat) return;
  // The name is copied into a string because the routine goes on after this call returns, when the
  // text behind the caller's view may be gone.
  startRoutine(
      _changeColor(mat, std::string(field), newColor, effectTime, &curveFor(curve), delay));
}

eng::Routine TransformAnimations::_changeColor(eng::Material* mat, std::string field,
                                               eng::Color newColor, float effectTime,
                                               const eng::Curve* anims, float delay) {
  co_await eng::wait(delay);
  const eng::Color localColor = mat->color();
  // The colour written on the latest frame; the property ends on it, not on newColor.
  eng::Color ColorUderConstruct(0.f);
  double timer = 0.0;
  while (!eng::timePassed(timer, effectTime)) {
    ColorUderConstruct =
        blend(localColor, newColor, progress(*anims, static_cast<float>(timer), effectTime));
    mat->setColor(field, ColorUderConstruct);
    timer += deltaTime();
    co_await eng::nextFrame();
  }
  mat->setColor(field, ColorUderConstruct);
}

void TransformAnimations::changeColor(eng::UiImage* mat, eng::Color newColor, float effectTime,
                                      std::string_view curve, float delay) {
  if (!mat) return;
  startRoutine(colorTween(&scene().clock(), mat, newColor, effectTime, &curveFor(curve), delay));
}

void TransformAnimations::changeColor(eng::UiTextLabel* mat, eng::Color newColor, float effectTime,
                                      std::string_view curve, float delay) {
  if (!mat) return;
  startRoutine(colorTween(&scene().clock(), mat, newColor, effectTime, &curveFor(curve), delay));
}

void TransformAnimations::changeColor(eng::WorldTextLabel* mat, eng::Color newColor,
                                      float effectTime, std::string_view curve, float delay) {
  if (!mat) return;
  startRoutine(colorTween(&scene().clock(), mat, newColor, effectTime, &curveFor(curve), delay));
}

void TransformAnimations::changeColor(eng::Sprite* mat, eng::Color newColor, float effectTime,
                                      std::string_view curve, float delay) {
  if (!mat) return;
  startRoutine(colorTween(&scene().clock(), mat, newColor, effectTime, &curveFor(curve), delay));
}

void TransformAnimations::changeColor(eng::UiText* mat, eng::Color newColor, float effectTime,
                                      std::string_view curve, float delay) {
  if (!mat) return;
  startRoutine(colorTween(&scene().clock(), mat, newColor, effectTime, &curveFor(curve), delay));
}

void TransformAnimations::DisableObjectCall(eng::GameObject* obj, float t, bool status) {
  startRoutine(DisableObject(obj, t, status));
}

// A plain function rather than a coroutine, so its body runs at the call. A null `obj` becomes an
// empty handle, and the routine then waits and does nothing.
eng::Routine TransformAnimations::DisableObject(eng::GameObject* obj, float t, bool status) {
  // The handle is taken now: the routine may be started long after, or never.
  return DisableObjectIe(obj ? obj->weak() : eng::Weak<eng::GameObject>(), t, status);
}

eng::Routine TransformAnimations::DisableObjectIe(eng::Weak<eng::GameObject> obj, float t,
                                                  bool status) {
  co_await eng::wait(t);
  // The object is looked up only after the wait, so one destroyed meanwhile is skipped.
  if (eng::GameObject* o = obj.get()) o->setActive(status);
}

void TransformAnimations::describe(eng::Describe& d) {
  d.field("easeIn", easeIn);
  d.field("easeOut", easeOut);
  d.field("easeInOut", easeInOut);
  d.field("Linar", Linar);
  d.field("tweenCurve", tweenCurve);
}

void TransformAnimations::awake() {
  // With several instances the latest to wake takes over.
  ins = this;
}

void TransformAnimations::onDestroy() {
  // The check keeps an older instance from clearing the pointer after a newer one has replaced it.
  if (ins == this) ins = nullptr;
}

}  // namespace game
