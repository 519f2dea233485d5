#pragma once
#include "engine/core/Math.h"

namespace eng {

class Collider;

/// The nearest hit of a ray cast.
struct RayHit {
  Collider* collider = nullptr;
  Vec3 point{0.f};       ///< where the ray meets the surface
  Vec3 normal{0.f};      ///< surface normal there, unit length
  float distance = 0.f;  ///< from the ray's origin
};

}  // namespace eng
