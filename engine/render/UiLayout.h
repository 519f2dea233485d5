#pragma once
#include "engine/core/Math.h"

namespace eng {

/// Where a UI rectangle sits in its parent (see UiRect); lengths in canvas units.
struct UiPlacement {
  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 pivot{0.5f};
  Vec2 anchoredPosition{0.f};
  Vec2 size{100.f};
};

/// UI layout rules as pure functions, in pixels with the origin at the bottom-left.
class UiLayout {
 public:
  /// Pixels per canvas unit for a screen of `screen` pixels and a canvas authored at
  /// `reference`: the reference fits inside the screen (the smaller ratio). A degenerate
  /// size gives 1.
  static float canvasScale(Vec2 screen, Vec2 reference);
  /// The rectangle of `p` inside `parent` (pixels) at `scale` pixels per canvas unit. A
  /// size shrunk past zero (anchors apart, a negative `size`) collapses to zero at the pivot.
  static Rect place(const Rect& parent, const UiPlacement& p, float scale);
  /// The safe area clipped to the screen; the whole screen when they do not overlap.
  static Rect safeRect(Vec2 screen, const Rect& safeArea);
};

}  // namespace eng
