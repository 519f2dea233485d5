#pragma once
#include <memory>

#include "engine/render/TextLabel.h"

namespace eng {

/// HUD text label (the styled kind used by screens).
class UiTextLabel : public TextLabel {
 public:
  std::unique_ptr<Component> clone() const override { return std::make_unique<UiTextLabel>(*this); }
};

}  // namespace eng
