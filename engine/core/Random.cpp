/*
 * Produces a repeatable stream of numbers from a seed. Seeding expands one 64-bit value into two
 * state words, next() steps them, and both range() overloads map its bits onto an interval. Queued
 * script values take precedence and leave the generator state untouched, so they do not shift the
 * later random sequence.
 */
#include "engine/core/Random.h"

#include <cmath>

namespace eng {

namespace {
std::uint64_t splitmix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
std::uint64_t rotl(std::uint64_t x, int k) {
  return (x << k) | (x >> (64 - k));
}
}  // namespace

void Random::reseed(std::uint64_t seed) {
  std::uint64_t s = seed;
  // splitmix advances s through its reference, so the two words come from successive steps.
  state_[0] = splitmix(s);
  state_[1] = splitmix(s);
  script_.clear();
  draws_ = 0;
}

// xoroshiro128+ (upper 32 bits).
std::uint32_t Random::next() {
  const std::uint64_t s0 = state_[0];
  std::uint64_t s1 = state_[1];
  const std::uint64_t result = s0 + s1;
  s1 ^= s0;
  state_[0] = rotl(s0, 24) ^ s1 ^ (s1 << 16);
  state_[1] = rotl(s1, 37);
  return static_cast<std::uint32_t>(result >> 32);
}

float Random::range(float a, float b) {
  ++draws_;
  if (!script_.empty()) {
    double v = script_.front();
    script_.pop_front();
    float lo = a < b ? a : b, hi = a < b ? b : a;
    float f = static_cast<float>(v);
    return f < lo ? lo : (f > hi ? hi : f);
  }
  // 24 random bits over [0, 2^24 - 1] map onto [0, 1] with both ends reachable.
  const float u = static_cast<float>(next() >> 8) / 16777215.0f;
  float r = a + (b - a) * u;
  // Guard against rounding past the ends.
  float lo = a < b ? a : b, hi = a < b ? b : a;
  return r < lo ? lo : (r > hi ? hi : r);
}

int Random::range(int a, int b) {
  ++draws_;
  if (!script_.empty()) {
    double v = script_.front();
    script_.pop_front();
    if (b <= a) return a;
    // The floor of 2.9 is 2; in range(0, 3) a scripted 7 is clamped to 2.
    long long i = static_cast<long long>(std::floor(v));
    if (i < a) i = a;
    if (i > b - 1) i = b - 1;
    return static_cast<int>(i);
  }
  // An empty range still counts as a draw but takes no bits from the generator.
  if (b <= a) return a;
  // Widened first, because b - a can overflow an int.
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<long long>(b) - a);
  // Lemire's multiply-shift with rejection: unbiased.
  std::uint64_t m = static_cast<std::uint64_t>(next()) * span;
  std::uint32_t low = static_cast<std::uint32_t>(m);
  // The threshold, 2^32 mod span, is below span, so the division is needed only when low < span.
  // For span 6 it is 4, and low values 0..3 are redrawn.
  if (low < span) {
    const std::uint32_t threshold = static_cast<std::uint32_t>((0x100000000ull - span) % span);
    while (low < threshold) {
      m = static_cast<std::uint64_t>(next()) * span;
      low = static_cast<std::uint32_t>(m);
    }
  }
  // The high half lies in 0..span - 1: with span 6, a draw of 0x80000001 gives 3.
  return static_cast<int>(a + static_cast<long long>(m >> 32));
}

void Random::script(std::initializer_list<double> values) {
  for (double v : values) script_.push_back(v);
}

}  // namespace eng
