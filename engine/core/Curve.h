#pragma once
#include <vector>

namespace eng {

/// One key of a Curve: a value at a time, with the slopes arriving at it and leaving it.
struct CurveKey {
  float time = 0.f;
  float value = 0.f;
  float inTangent = 0.f;   ///< slope (value per unit of time) arriving at this key
  float outTangent = 0.f;  ///< slope leaving this key
};

/// A scene-authored function of one variable: cubic Hermite between keys, using the left key's
/// out-tangent and the right key's in-tangent; constant (clamped) before the first key and after
/// the last. An empty curve evaluates to 0; a one-key curve to that key's value everywhere.
class Curve {
 public:
  Curve() = default;
  /// Keys must be sorted by strictly increasing time (the loader checks this).
  explicit Curve(std::vector<CurveKey> keys) : keys_(std::move(keys)) {}

  float evaluate(float t) const;
  const std::vector<CurveKey>& keys() const { return keys_; }
  bool empty() const { return keys_.empty(); }

  /// True when the keys are sorted by strictly increasing time and all numbers are finite.
  bool valid() const;

  /// Ready-made shapes over 0..1.
  static Curve linear();
  static Curve easeIn();
  static Curve easeOut();
  static Curve easeInOut();
  static Curve constant(float v);

 private:
  std::vector<CurveKey> keys_;
};

}  // namespace eng
