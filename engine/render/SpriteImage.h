#pragma once
#include "engine/core/Math.h"
#include "engine/scene/Asset.h"

namespace eng {

/// A named picture that sprites and UI images show (drawn from primitives by the renderer).
class SpriteImage : public Asset {
 public:
  static constexpr const char* kAssetKind = "image";
  Color tint{1.f};
};

}  // namespace eng
