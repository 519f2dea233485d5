#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Describe.h"

namespace eng {

/// The root of a UI: its object's rectangle is the whole screen, and its children are laid
/// out in canvas units. The canvas scale (pixels per canvas unit) fits the reference
/// resolution inside the screen: the smaller of width / reference width and height /
/// reference height, so the reference area is always wholly visible and the screen's extra
/// length (a taller phone, a wide window) goes to the anchors.
class UiCanvas : public ComponentT<UiCanvas> {
 public:
  Vec2 referenceResolution{1080.f, 1920.f};
  void describe(Describe& d) override { d.field("referenceResolution", referenceResolution); }
};

}  // namespace eng
