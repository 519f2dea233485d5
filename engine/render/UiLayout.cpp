/*
 * Computes UI rectangles and scale from its arguments alone, keeping no state between calls.
 */
#include "engine/render/UiLayout.h"

#include <algorithm>
#include <cmath>

namespace eng {

float UiLayout::canvasScale(Vec2 screen, Vec2 reference) {
  // Written as negated comparisons so that NaN also gives 1.
  if (!(reference.x > 0.f) || !(reference.y > 0.f) || !(screen.x > 0.f) || !(screen.y > 0.f))
    return 1.f;
  return std::min(screen.x / reference.x, screen.y / reference.y);
}

Rect UiLayout::place(const Rect& parent, const UiPlacement& p, float scale) {
  const Vec2 ps = parent.size();
  const Vec2 aMin = parent.min + p.anchorMin * ps;
  const Vec2 aMax = parent.min + p.anchorMax * ps;
  Vec2 size = (aMax - aMin) + p.size * scale;
  size = glm::max(size, Vec2(0.f));
  // Anchors are fractions of the parent and need no scale. In a parent 200 wide, anchors 0 and 1,
  // size -20, scale 2 and pivot 0.5 give width 160 about x = 100, from 20 to 180.
  const Vec2 pivotAt = aMin + (aMax - aMin) * p.pivot + p.anchoredPosition * scale;
  const Vec2 min = pivotAt - size * p.pivot;
  return Rect{min, min + size};
}

Rect UiLayout::safeRect(Vec2 screen, const Rect& safeArea) {
  const Rect whole{Vec2(0.f), screen};
  const Rect r{glm::max(safeArea.min, whole.min), glm::min(safeArea.max, whole.max)};
  if (!(r.max.x > r.min.x) || !(r.max.y > r.min.y)) return whole;
  return r;
}

}  // namespace eng
