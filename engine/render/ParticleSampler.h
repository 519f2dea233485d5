#pragma once
#include <cstdint>
#include <span>

#include "engine/core/Math.h"
#include "engine/render/ParticleEffect.h"

namespace eng {

/// One particle as drawn this frame.
struct ParticleSample {
  Vec3 position{0.f};  ///< world
  float size = 0.f;    ///< diameter, world units
  Color color{1.f};
  float spin = 0.f;  ///< rotation on screen, radians
};

/// Where the particles of an effect are at a moment, computed from the effect alone: its
/// object's id and world position, its play count and start, its settings. Nothing is kept
/// between frames and nothing random is drawn, so the same moment always gives the same picture.
class ParticleSampler {
 public:
  /// Writes the live particles of `fx` at scene time `now` into `out` (as many as fit) and
  /// returns how many were written. Nothing when the effect has not been played, was stopped or
  /// its object is inactive.
  static std::size_t sample(const ParticleEffect& fx, double now, std::span<ParticleSample> out);
  /// A well-mixed 32-bit hash of four numbers (exposed for tests).
  static std::uint32_t hash(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d);
};

}  // namespace eng
