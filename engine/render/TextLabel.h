#pragma once
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Describe.h"

namespace eng {

/// Text drawn by the renderer; only its colour changes in play.
class TextLabel : public Component {
 public:
  std::string text;
  Color color{1.f};
  float size = 32.f;
  void describe(Describe& d) override {
    d.field("text", text);
    d.field("color", color);
    d.field("size", size);
  }
};

}  // namespace eng
