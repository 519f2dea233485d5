#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Describe.h"

namespace eng {

/// A HUD rectangle placed relative to an anchor point of its parent (in canvas units: the
/// canvas is 540 wide, its height follows the screen's aspect).
class UiRect : public ComponentT<UiRect> {
 public:
  /// Offset of the rectangle's pivot from its anchor.
  Vec2 anchoredPosition{0.f};
  Vec2 size{100.f, 100.f};
  /// Anchor in the parent, 0..1 per axis ((0.5, 0.5) = centre).
  Vec2 anchor{0.5f, 0.5f};
  void describe(Describe& d) override {
    d.field("anchoredPosition", anchoredPosition);
    d.field("size", size);
    d.field("anchor", anchor);
  }
};

}  // namespace eng
