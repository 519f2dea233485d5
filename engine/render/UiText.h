#pragma once
#include <memory>

#include "engine/render/TextLabel.h"

namespace eng {

/// Plain HUD text.
class UiText : public TextLabel {
 public:
  std::unique_ptr<Component> clone() const override { return std::make_unique<UiText>(*this); }
};

}  // namespace eng
