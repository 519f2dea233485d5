#include "game/hud/MeterPulse.h"

#include <cmath>
#include <numbers>

#include "engine/render/Sprite.h"
#include "engine/scene/Describe.h"
#include "engine/scene/Transform.h"
#include "game/flow/LevelManager.h"

namespace game {

void MeterPulse::describe(eng::Describe& d) {
  d.field("lvl", lvl);
  d.field("target", target);
  d.field("glow", glow);
  d.field("scaleUp", scaleUp);
  d.field("duration", duration);
  d.field("glowAlpha", glowAlpha);
}

void MeterPulse::awake() {
  if (target) baseScale_ = target->localScale();
  if (glow) baseAlpha_ = glow->color.a;
}

void MeterPulse::apply(float height) {
  if (target) target->setLocalScale(baseScale_ * (1.f + scaleUp * height));
  if (glow) glow->color.a = baseAlpha_ + (glowAlpha - baseAlpha_) * height;
}

void MeterPulse::settle() {
  pulsing_ = false;
  phase_ = 0.f;
  if (target) target->setLocalScale(baseScale_);
  if (glow) glow->color.a = baseAlpha_;
}

void MeterPulse::update() {
  if (!lvl) return;
  const float temper = lvl->PublicTemper;
  // A satisfaction or a level load that finds the temper below zero sets it back to 0: that
  // rise is not the crowd getting angrier, and it always ends on 0.
  const bool rose = seen_ && temper > lastTemper_ && temper != 0.f;
  lastTemper_ = temper;
  seen_ = true;
  if (rose) {
    if (!pulsing_) {
      pulsing_ = true;
      phase_ = 0.f;
    } else if (phase_ > 0.5f) {
      // Falling back: climb again from the same height (the curve is symmetric).
      phase_ = 1.f - phase_;
    }
  }
  if (!pulsing_) return;
  phase_ += duration > 0.f ? deltaTime() / duration : 1.f;
  if (phase_ >= 1.f) {
    settle();
    return;
  }
  // sin^2 eases in and out at both ends and peaks in the middle.
  const float s = std::sin(std::numbers::pi_v<float> * phase_);
  apply(s * s);
}

void MeterPulse::onDisable() {
  if (pulsing_) settle();
  seen_ = false;
}

}  // namespace game
