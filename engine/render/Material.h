#pragma once
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/scene/Asset.h"

namespace eng {

/// Surface settings shared by meshes: a main colour and further named colour properties.
/// The main colour is also the property "_Color".
class Material : public Asset {
 public:
  static constexpr const char* kAssetKind = "material";

  Color color() const { return getColor("_Color"); }
  void setColor(Color c) { setColor("_Color", c); }
  /// A named colour property; (0, 0, 0, 0) if never set.
  Color getColor(std::string_view property) const {
    auto it = colors_.find(property);
    return it == colors_.end() ? Color(0.f) : it->second;
  }
  void setColor(std::string_view property, Color c) { colors_[std::string(property)] = c; }
  bool hasProperty(std::string_view property) const { return colors_.count(property) != 0; }

 private:
  std::map<std::string, Color, std::less<>> colors_{{"_Color", Color(1.f)}};
};

}  // namespace eng
