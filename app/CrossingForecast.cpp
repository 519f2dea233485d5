#include "app/CrossingForecast.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// Points of a polyline walked leg by leg, each leg taking pace x length seconds and eased by
// `curve`; one sample every kStep from t = 0 while the walk lasts.
void sample(const std::vector<eng::Vec2>& line, float pace, float delay, const eng::Curve* curve,
            std::vector<eng::Vec2>& out) {
  out.clear();
  if (line.empty()) return;
  const double step = CrossingForecast::kStep;
  std::vector<double> ends;  // time at which each leg ends
  double t = delay;
  for (std::size_t i = 1; i < line.size(); ++i) {
    t += static_cast<double>(pace) * static_cast<double>(glm::length(line[i] - line[i - 1]));
    ends.push_back(t);
  }
  const double total = t;
  std::size_t leg = 0;
  double legStart = delay;
  for (double now = 0.0; now < total; now += step) {
    if (now < delay || ends.empty()) {
      out.push_back(line.front());
      continue;
    }
    while (leg + 1 < ends.size() && now >= ends[leg]) legStart = ends[leg++];
    const double span = ends[leg] - legStart;
    float f = span > 0.0 ? static_cast<float>((now - legStart) / span) : 1.f;
    f = eng::clamp01(f);
    if (curve) f = eng::clamp01(curve->evaluate(f));
    out.push_back(line[leg] + (line[leg + 1] - line[leg]) * f);
  }
}

bool touches(const Footprint& f, eng::Vec2 vehicle, eng::Vec2 runner, float reach) {
  const float yaw = glm::radians(f.yaw);
  // Yaw +90 turns forward (+Z) onto +X: forward = (sin, cos), right = (cos, -sin) in (x, z).
  const eng::Vec2 fwd(std::sin(yaw), std::cos(yaw));
  const eng::Vec2 right(fwd.y, -fwd.x);
  const eng::Vec2 d = runner - vehicle;
  const eng::Vec2 local(glm::dot(d, right), glm::dot(d, fwd));
  for (const FootprintBox& b : f.boxes) {
    const eng::Vec2 q = glm::clamp(local, b.center - b.half, b.center + b.half);
    const eng::Vec2 gap = local - q;
    if (glm::dot(gap, gap) <= reach * reach) return true;
  }
  return false;
}

float extent(const Footprint& f) {
  float r = 0.f;
  for (const FootprintBox& b : f.boxes)
    r = std::max(r, glm::length(b.center) + glm::length(b.half));
  return r;
}

}  // namespace

void CrossingForecast::plan(const Runner& runner, const Traffic& traffic, float margin) {
  sample(runner.route, runner.pace, runner.delay, runner.curve, runner_);
  sample(traffic.path, traffic.pace, 0.f, nullptr, vehicle_);
  reach_ = runner.radius + margin;
  known_.clear();
  planned_ = true;
}

const CrossingForecast::Known& CrossingForecast::work(const Footprint& f) {
  for (const Known& k : known_)
    if (k.footprint == f) return k;
  Known k;
  k.footprint = f;
  const std::size_t nr = runner_.size(), nv = vehicle_.size();
  k.hit.assign(nr + nv + 1, 0);
  // Only runner samples that can come near the vehicle's trip at all need the full test.
  eng::Vec2 lo(1e30f), hi(-1e30f);
  for (eng::Vec2 p : vehicle_) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  const float grow = extent(f) + reach_;
  lo -= eng::Vec2(grow);
  hi += eng::Vec2(grow);
  for (std::size_t i = 0; i < nr; ++i) {
    const eng::Vec2 r = runner_[i];
    if (r.x < lo.x || r.y < lo.y || r.x > hi.x || r.y > hi.y) continue;
    for (std::size_t j = 0; j < nv; ++j) {
      // Same moment: launch + i steps == send + j steps, so the send is (i - j) steps after.
      std::uint8_t& cell = k.hit[i + nv - j];
      if (!cell && touches(f, vehicle_[j], r, reach_)) cell = 1;
    }
  }
  known_.push_back(std::move(k));
  return known_.back();
}

bool CrossingForecast::meets(const Footprint& f, float offset) {
  if (!planned_ || runner_.empty() || vehicle_.empty()) return false;
  const Known& k = work(f);
  const long steps = std::lround(offset / kStep);
  const long index = steps + static_cast<long>(vehicle_.size());
  if (index < 0 || index >= static_cast<long>(k.hit.size())) return false;
  return k.hit[static_cast<std::size_t>(index)] != 0;
}

float CrossingForecast::elapsedAt(eng::Vec2 p) const {
  std::size_t best = 0;
  float bestD = 1e30f;
  for (std::size_t j = 0; j < vehicle_.size(); ++j) {
    const eng::Vec2 d = vehicle_[j] - p;
    const float dd = glm::dot(d, d);
    if (dd < bestD) {
      bestD = dd;
      best = j;
    }
  }
  return static_cast<float>(best) * kStep;
}

}  // namespace app
