#pragma once
// Math types shared by the engine and the game: glm vectors, quaternions and colours.
// Conventions: Y is up, +Z is forward, angles in degrees at every public interface.
#define GLM_FORCE_RADIANS
#define GLM_ENABLE_EXPERIMENTAL
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;
/// Colour as (r, g, b, a), each 0..1.
using Color = glm::vec4;

/// Clamps x into [0, 1].
inline float clamp01(float x) {
  return x < 0.f ? 0.f : (x > 1.f ? 1.f : x);
}

}  // namespace eng
