#pragma once
#include "engine/scene/Component.h"
#include "engine/scene/Describe.h"

namespace eng {

/// Its object's rectangle is the screen's safe area (clear of notches and system bars),
/// whatever its UiRect says; children are laid out inside it.
class UiSafeArea : public ComponentT<UiSafeArea> {
 public:
  void describe(Describe&) override {}
};

}  // namespace eng
