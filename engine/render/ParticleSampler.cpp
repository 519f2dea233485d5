/*
 * Computes an effect's live particles directly from the scene time, without stepping a simulation.
 * sample() derives each particle's age from the play start, hashes object, play count, particle
 * number and cycle into a seed, and has motionOf turn that seed into a launch velocity and spin.
 * Position, size and colour then follow from the age by formula, so frames may be skipped or
 * sampled in any order.
 */
#include "engine/render/ParticleSampler.h"

#include <cmath>
#include <numbers>

#include "engine/scene/GameObject.h"

namespace eng {

namespace {

constexpr float kTau = 2.f * std::numbers::pi_v<float>;

// Keeps the top 24 bits, which a float holds exactly; the largest result is 16777215 / 16777216,
// so rounding cannot reach 1.
float unit(std::uint32_t h) {
  return static_cast<float>(h >> 8) / 16777216.f;
}  // [0, 1)

struct Motion {
  Vec3 velocity;
  float spin;     // radians per second
  float phase;    // radians
  float sizeJit;  // 0.7 .. 1.3
};

// Each random number has its own second hash argument, so a further one needs an unused number to
// stay independent and leave the existing motion unchanged.
Motion motionOf(const ParticleEffect& fx, std::uint32_t seed) {
  const float u1 = unit(ParticleSampler::hash(seed, 1, 0, 0));
  const float u2 = unit(ParticleSampler::hash(seed, 2, 0, 0));
  const float u3 = unit(ParticleSampler::hash(seed, 3, 0, 0));
  const float u4 = unit(ParticleSampler::hash(seed, 4, 0, 0));
  const float around = u1 * kTau;
  float up = 0.f;      // sine of the elevation
  float spread = 1.f;  // share of the speed sideways
  switch (fx.style) {
    case ParticleStyle::Flash:
      up = u2 * 2.f - 1.f;
      break;
    case ParticleStyle::Smoke:
      up = 0.75f + 0.25f * u2;
      spread = 0.35f;
      break;
    case ParticleStyle::Stars:
      up = 0.55f + 0.45f * u2;
      break;
    case ParticleStyle::Money:
      up = 0.35f + 0.65f * u2;
      break;
    case ParticleStyle::Puff:
      up = 0.2f + 0.5f * u2;
      spread = 0.8f;
      break;
  }
  // The cosine of the elevation, from its sine `up`; the clamp keeps a rounding error from
  // reaching the square root as a negative number. Smoke with u2 = 0 has up 0.75 and side about
  // 0.66 * 0.35 = 0.23, a steep rise.
  const float side = std::sqrt(std::max(0.f, 1.f - up * up)) * spread;
  const float speed = fx.speed * (0.55f + 0.45f * u3);
  Motion m;
  m.velocity = Vec3(std::cos(around) * side, up, std::sin(around) * side) * speed;
  m.spin = (u4 - 0.5f) * (fx.style == ParticleStyle::Money ? 12.f : 6.f);
  m.phase = u4 * kTau;
  m.sizeJit = 0.7f + 0.6f * unit(ParticleSampler::hash(seed, 5, 0, 0));
  return m;
}

}  // namespace

std::uint32_t ParticleSampler::hash(std::uint32_t a, std::uint32_t b, std::uint32_t c,
                                    std::uint32_t d) {
  // Four rounds of a 32-bit finaliser, one word mixed in each.
  auto mix = [](std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
  };
  // mix(0) is 0, so the added constant keeps all-zero input from hashing to zero.
  std::uint32_t h = mix(a + 0x9e3779b9U);
  h = mix(h ^ b);
  h = mix(h ^ (c * 0x85ebca6bU));
  return mix(h ^ (d * 0xc2b2ae35U));
}

std::size_t ParticleSampler::sample(const ParticleEffect& fx, double now,
                                    std::span<ParticleSample> out) {
  // This also protects the later divisions by count and lifetime.
  if (!fx.played() || !fx.isActiveAndEnabled() || fx.count <= 0 || fx.lifetime <= 0.f ||
      out.empty())
    return 0;
  const GameObject& obj = fx.gameObject();
  const Vec3 origin = obj.transform().position();
  const auto objSeed = obj.id().index * 2654435761U + obj.id().generation;
  const auto play = static_cast<std::uint32_t>(fx.plays());
  const double since = now - fx.playStarted();
  if (since < 0.0) return 0;
  const float life = fx.lifetime;
  const int count = fx.count;
  // A duration of zero or less falls back to one second, as the loop divides by the period.
  const double period = fx.duration > 0.f ? static_cast<double>(fx.duration) : 1.0;
  std::size_t n = 0;

  auto emit = [&](std::uint32_t particle, std::uint32_t cycle, float age) {
    // Callers may pass particles not yet born or already dead; they are dropped here and take no
    // room in `out`.
    if (age < 0.f || age >= life || n >= out.size()) return;
    const std::uint32_t seed = hash(objSeed, play, particle, cycle);
    const Motion m = motionOf(fx, seed);
    const float t = age / life;
    ParticleSample& p = out[n++];
    const Vec3 fall(0.f, -0.5f * fx.gravity * age * age, 0.f);
    Vec3 pos = origin + m.velocity * age + fall;
    if (fx.style == ParticleStyle::Money)  // notes flutter side to side as they fall
      pos.x += 0.25f * fx.size * std::sin(m.phase + age * 7.f);
    p.position = pos;
    // With size 0.3, endSize 1.5 and sizeJit 1, a particle halfway through its life measures 0.3 *
    // 1.25 = 0.375.
    p.size = fx.size * m.sizeJit * (1.f + (fx.endSize - 1.f) * t);
    p.color = glm::mix(fx.color, fx.endColor, t);
    if (fx.style == ParticleStyle::Stars)  // twinkle
      p.color.a *= 0.75f + 0.25f * std::sin(m.phase + age * 18.f);
    p.spin = m.phase + m.spin * age;
  };

  // A burst's particles share one age, so they all vanish together once `lifetime` has passed,
  // whatever the duration.
  if (!fx.loop) {
    for (int i = 0; i < count; ++i)
      emit(static_cast<std::uint32_t>(i), 0, static_cast<float>(since));
    return n;
  }
  // A loop: particle i of cycle k is born at k * period + i * period / count. Several cycles
  // are alive at once when the lifetime is longer than the period.
  const double interval = period / count;
  const auto cycleNow = static_cast<long long>(std::floor(since / period));
  const auto cyclesAlive = static_cast<long long>(std::ceil(life / period)) + 1;
  // With period 1, lifetime 2.5 and since 5.2 this walks cycles 1 to 5, and emit drops the dead.
  // Older cycles come first, so a full `out` loses the newest particles.
  for (long long k = cycleNow - cyclesAlive; k <= cycleNow; ++k) {
    // Without this, a loop that has just started would show particles born before play().
    if (k < 0) continue;
    for (int i = 0; i < count; ++i) {
      const double born = static_cast<double>(k) * period + i * interval;
      emit(static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(k),
           static_cast<float>(since - born));
    }
  }
  return n;
}

}  // namespace eng
