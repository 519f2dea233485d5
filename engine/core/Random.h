#pragma once
#include <cstdint>
#include <deque>
#include <initializer_list>

namespace eng {

/// Seeded pseudo-random source, one per scene. Bit-identical on every platform for the same seed
/// and the same sequence of calls (it uses its own generator, not the standard library's).
///
/// Tests may script draws: scripted values are consumed first, one per call, in order.
class Random {
 public:
  explicit Random(std::uint64_t seed = 1) { reseed(seed); }

  void reseed(std::uint64_t seed);

  /// Uniform float in [a, b], both ends included. A scripted value is clamped into [a, b].
  float range(float a, float b);
  /// Uniform integer in [a, b), the upper end excluded; returns a when b <= a.
  /// A scripted value is truncated and clamped into [a, b - 1].
  int range(int a, int b);
  /// Raw 32 random bits (not scripted).
  std::uint32_t next();

  /// Queues values to be returned by the next draws of either kind, in order.
  void script(std::initializer_list<double> values);
  /// Number of scripted values not yet consumed.
  std::size_t scriptedLeft() const { return script_.size(); }
  /// Counts every draw made through range(); handy for tests that check how many draws happen.
  std::uint64_t draws() const { return draws_; }

 private:
  std::uint64_t state_[2] = {0, 0};
  std::deque<double> script_;
  std::uint64_t draws_ = 0;
};

}  // namespace eng
