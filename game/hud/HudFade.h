#pragma once
#include "engine/core/Math.h"
#include "game/tween/TransformAnimations.h"

namespace game {

/// How long every HUD widget's show and hide fade lasts (s).
inline constexpr float kHudFadeTime = 0.33f;

/// Fades `e` (a sprite, UI image or world text label) to colour `to` over kHudFadeTime, linear
/// curve ("l"), no delay, as a tween of `tw`, so that it runs on the tween library and outlives
/// the caller's routines. Does nothing when either is missing.
template <class T>
void hudFade(TransformAnimations* tw, T* e, eng::Color to) {
  if (tw && e) tw->changeColor(e, to, kHudFadeTime, "l", 0.f);
}

/// The same, keeping `e`'s current r, g and b: only the alpha goes to `alpha`.
template <class T>
void hudFadeAlpha(TransformAnimations* tw, T* e, float alpha) {
  if (!e) return;
  const eng::Color c = e->color;
  hudFade(tw, e, eng::Color(c.r, c.g, c.b, alpha));
}

}  // namespace game
