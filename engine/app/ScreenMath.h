#pragma once
#include <algorithm>

#include "engine/core/Math.h"

namespace eng {

/// The safe area of a screen of `screen` pixels once `insets` (left, right, top, bottom, in
/// pixels) are taken off, origin bottom-left. Negative insets count as zero; insets that meet or
/// cross leave an empty rectangle at the screen's middle rather than a negative one.
inline Rect insetSafeArea(Vec2 screen, Vec4 insets) {
  const float l = std::max(insets.x, 0.f), r = std::max(insets.y, 0.f);
  const float t = std::max(insets.z, 0.f), b = std::max(insets.w, 0.f);
  Vec2 lo(l, b), hi(screen.x - r, screen.y - t);
  if (hi.x < lo.x) lo.x = hi.x = std::clamp((l + screen.x - r) * 0.5f, 0.f, screen.x);
  if (hi.y < lo.y) lo.y = hi.y = std::clamp((b + screen.y - t) * 0.5f, 0.f, screen.y);
  return Rect{lo, hi};
}

/// A window position in points (origin top-left, as window systems give it) as a drawable
/// position in pixels (origin bottom-left): on a high-DPI screen the drawable has more pixels
/// than the window has points.
inline Vec2 windowPointToPixels(Vec2 point, Vec2 windowPoints, Vec2 drawablePixels) {
  const float sx = windowPoints.x > 0.f ? drawablePixels.x / windowPoints.x : 1.f;
  const float sy = windowPoints.y > 0.f ? drawablePixels.y / windowPoints.y : 1.f;
  return Vec2(point.x * sx, drawablePixels.y - point.y * sy);
}

/// A touch position normalised to the window (0..1, origin top-left) as drawable pixels
/// (origin bottom-left). Touches that stray outside the window are held at its edge.
inline Vec2 touchToPixels(Vec2 normalised, Vec2 drawablePixels) {
  const float x = std::clamp(normalised.x, 0.f, 1.f), y = std::clamp(normalised.y, 0.f, 1.f);
  return Vec2(x * drawablePixels.x, (1.f - y) * drawablePixels.y);
}

}  // namespace eng
