#pragma once
#include <string>

namespace eng {
class Describe;
class UiImage;
}  // namespace eng

namespace game {

/// One runner icon of the fleet board.
struct CarDisplayUnit {
  std::string Color;
  eng::UiImage* BaseImg = nullptr;
  eng::UiImage* CrossImg = nullptr;
  void describe(eng::Describe& d);
};

}  // namespace game
