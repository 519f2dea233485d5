#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Describe.h"

namespace eng {

/// A HUD picture drawn from a raw texture, tinted by `color`.
class UiRawImage : public ComponentT<UiRawImage> {
 public:
  Color color{1.f};
  void describe(Describe& d) override { d.field("color", color); }
};

}  // namespace eng
