#pragma once
#include <cmath>
#include <limits>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Describe.h"

namespace eng {

/// A UI rectangle placed in its parent's rectangle, in canvas units (see UiCanvas).
///
/// The anchors are fractions of the parent (0..1 per axis): `anchorMin` and `anchorMax` mark
/// two points of the parent; the rectangle spans the distance between them plus `size`, so
/// with the anchors together `size` is the rectangle's size and with them apart it is what is
/// added to the anchors' span (negative to inset). `pivot` is the point of the rectangle
/// (0..1 per axis) that sits `anchoredPosition` away from the anchors' point at the same
/// fraction. The scene file's `anchor` sets both anchors to one point.
class UiRect : public ComponentT<UiRect> {
 public:
  /// Offset of the rectangle's pivot from its anchor point.
  Vec2 anchoredPosition{0.f};
  /// Size (anchors together) or size beyond the anchors' span (anchors apart).
  Vec2 size{100.f, 100.f};
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};

  /// Puts both anchors at `a`.
  void setAnchor(Vec2 a) { anchorMin = anchorMax = a; }

  void describe(Describe& d) override {
    d.field("anchoredPosition", anchoredPosition);
    d.field("size", size);
    // One-point shorthand, write-only: a visitor that gives it a value moves both anchors
    // (then anchorMin and anchorMax, when also given, win); readers see it unset (NaN).
    Vec2 anchor(std::numeric_limits<float>::quiet_NaN());
    d.field("anchor", anchor);
    if (!std::isnan(anchor.x) && !std::isnan(anchor.y)) setAnchor(anchor);
    d.field("anchorMin", anchorMin);
    d.field("anchorMax", anchorMax);
    d.field("pivot", pivot);
  }
};

}  // namespace eng
