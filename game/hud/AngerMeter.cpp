/*
 * Shows a value as the x scale of a bar sprite and hides the meter again after a quiet spell.
 * ChangeAngerMeter sets the target and fades the parts in; its routine eases the bar over 0.33 s,
 * holds 5 s, fades out and deactivates the parent. InUse spans the whole showing, ValueChnaging
 * only the easing.
 */
#include "game/hud/AngerMeter.h"

#include "engine/core/Clock.h"
#include "engine/render/Sprite.h"
#include "engine/render/WorldTextLabel.h"

#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/hud/HudFade.h"
#include "game/hud/UiElements.h"

namespace game {

void AngerMeter::describe(eng::Describe& d) {
  d.field("ele", ele);
  d.field("Bg", Bg);
  d.field("Inner", Inner);
  d.field("text", text);
  d.field("parent", parent);
}

void AngerMeter::awake() {
  inner();
}

eng::Sprite* AngerMeter::inner() {
  // Bound when first seen (the authored reference is live then); only the handle is read later.
  if (Inner != innerBound_) {
    innerBound_ = Inner;
    innerRef_ = Inner ? Inner->gameObject().weak(Inner) : eng::Weak<eng::Sprite>();
  }
  return innerRef_.get();
}

void AngerMeter::ChangeAngerMeter(float final_Value) {
  eng::Sprite* bar = inner();
  const eng::Vec3 s = bar ? bar->transform().localScale() : eng::Vec3(1.f);
  // A value of 50 gives x = 0.5; nothing is clamped here.
  tragetScale = eng::Vec3(final_Value / 100.f, s.y, s.z);
  TransformAnimations* t = ele ? ele->Tanim : nullptr;
  if (!InUse) {
    if (parent) parent->setActive(true);
    hudFadeAlpha(t, Bg, 1.f);
    hudFadeAlpha(t, bar, 1.f);
    hudFadeAlpha(t, text, 1.f);
  }
  InUse = true;
  // A routine still easing rereads tragetScale each frame, so it needs no restart. During the
  // hold, restarting it begins a new 5 s.
  if (ValueChnaging) return;
  stopRoutine("ChangeMeterValueIe");
  startRoutine("ChangeMeterValueIe", ChangeMeterValueIe());
}

eng::Routine AngerMeter::ChangeMeterValueIe() {
  ValueChnaging = true;
  double timer = 0.0;
  const float effectTime = 0.33f;
  eng::Sprite* bar = inner();
  const eng::Vec3 localScale = bar ? bar->transform().localScale() : eng::Vec3(0.f);
  TransformAnimations* t = ele ? ele->Tanim : nullptr;
  while (!eng::timePassed(timer, effectTime)) {
    if (eng::Sprite* s = inner()) {
      const float f = static_cast<float>(timer) / effectTime;
      const float p = eng::clamp01(t ? t->easeIn.evaluate(f) : f);
      // From x 0.2 to 0.6, p = 0.5 gives 0.4.
      s->transform().setLocalScale(localScale + (tragetScale - localScale) * p);
    } else {
      timer = effectTime;  // the bar is gone: end the animation, keep the hold and hide
    }
    timer += deltaTime();
    co_await eng::nextFrame();
  }
  // The last eased step falls short of effectTime, so the exact target is set here.
  if (eng::Sprite* s = inner()) s->transform().setLocalScale(tragetScale);
  ValueChnaging = false;
  co_await eng::wait(5.f);
  hudFadeAlpha(t, Bg, 0.f);
  hudFadeAlpha(t, inner(), 0.f);
  hudFadeAlpha(t, text, 0.f);
  co_await eng::wait(0.33f);
  if (parent) parent->setActive(false);
  InUse = false;
}

}  // namespace game
