/*
 * Evaluates piecewise cubic curves by finding the pair of keys around t and blending their values
 * and slopes; the preset shapes are just one or two keys fed to that same evaluator.
 */
#include "engine/core/Curve.h"

#include <cmath>

namespace eng {

float Curve::evaluate(float t) const {
  if (keys_.empty()) return 0.f;
  if (t <= keys_.front().time) return keys_.front().value;
  if (t >= keys_.back().time) return keys_.back().value;
  // Binary search for the segment [k0, k1] holding t.
  std::size_t lo = 0, hi = keys_.size() - 1;
  // The clamps above leave t strictly between the first and last key, so keys_[lo].time <= t <
  // keys_[hi].time holds throughout.
  while (hi - lo > 1) {
    std::size_t mid = (lo + hi) / 2;
    if (keys_[mid].time <= t)
      lo = mid;
    else
      hi = mid;
  }
  const CurveKey& a = keys_[lo];
  const CurveKey& b = keys_[hi];
  const float dt = b.time - a.time;
  const float s = (t - a.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // Tangents are per unit of time but s runs 0..1, hence the dt factors. easeIn at 0.5 gives 0.5 *
  // 1 - 0.125 * 2 = 0.25.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

bool Curve::valid() const {
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    const CurveKey& k = keys_[i];
    if (!std::isfinite(k.time) || !std::isfinite(k.value) || !std::isfinite(k.inTangent) ||
        !std::isfinite(k.outTangent))
      return false;
    // Equal times fail too: they could make dt zero in evaluate().
    if (i > 0 && !(keys_[i - 1].time < k.time)) return false;
  }
  return true;
}

Curve Curve::linear() {
  return Curve({{0.f, 0.f, 1.f, 1.f}, {1.f, 1.f, 1.f, 1.f}});
}
Curve Curve::easeIn() {
  return Curve({{0.f, 0.f, 0.f, 0.f}, {1.f, 1.f, 2.f, 2.f}});
}
Curve Curve::easeOut() {
  return Curve({{0.f, 0.f, 2.f, 2.f}, {1.f, 1.f, 0.f, 0.f}});
}
Curve Curve::easeInOut() {
  return Curve({{0.f, 0.f, 0.f, 0.f}, {1.f, 1.f, 0.f, 0.f}});
}
Curve Curve::constant(float v) {
  return Curve({{0.f, v, 0.f, 0.f}});
}

}  // namespace eng
