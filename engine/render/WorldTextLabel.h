#pragma once
#include <memory>

#include "engine/render/TextLabel.h"

namespace eng {

/// Text standing in the 3D world (meters, notifications).
class WorldTextLabel : public TextLabel {
 public:
  std::unique_ptr<Component> clone() const override {
    return std::make_unique<WorldTextLabel>(*this);
  }
};

}  // namespace eng
