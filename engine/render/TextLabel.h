#pragma once
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Describe.h"

namespace eng {

/// Where text sits in its rectangle: vertical place, then horizontal.
enum class TextAlignment {
  TopLeft,
  Top,
  TopRight,
  Left,
  Center,
  Right,
  BottomLeft,
  Bottom,
  BottomRight,
};
inline std::span<const std::string_view> enumNames(TextAlignment) {
  static constexpr std::array<std::string_view, 9> kNames = {"TopLeft",    "Top",    "TopRight",
                                                             "Left",       "Center", "Right",
                                                             "BottomLeft", "Bottom", "BottomRight"};
  return kNames;
}

/// Text drawn by the renderer (UTF-8; '\n' starts a new line); only its colour changes in play.
class TextLabel : public Component {
 public:
  std::string text;
  Color color{1.f};
  /// Em height, in canvas units for UI text and world units for world text.
  float size = 32.f;
  TextAlignment alignment = TextAlignment::Center;
  Color outlineColor{0.f, 0.f, 0.f, 1.f};
  /// Outline thickness in atlas distance units, 0 (none) .. 1 (the widest the atlas allows).
  float outlineWidth = 0.f;
  void describe(Describe& d) override {
    d.field("text", text);
    d.field("color", color);
    d.field("size", size);
    d.field("alignment", alignment);
    d.field("outlineColor", outlineColor);
    d.field("outlineWidth", outlineWidth);
  }
};

/// Plain HUD text.
class UiText : public TextLabel {
 public:
  std::unique_ptr<Component> clone() const override { return std::make_unique<UiText>(*this); }
};
/// HUD text label (the styled kind used by screens).
class UiTextLabel : public TextLabel {
 public:
  std::unique_ptr<Component> clone() const override { return std::make_unique<UiTextLabel>(*this); }
};
/// Text standing in the 3D world (meters, notifications).
class WorldTextLabel : public TextLabel {
 public:
  std::unique_ptr<Component> clone() const override {
    return std::make_unique<WorldTextLabel>(*this);
  }
};

}  // namespace eng
