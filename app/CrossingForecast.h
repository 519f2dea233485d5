#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/Math.h"

namespace app {

/// A rectangle in a vehicle's own ground frame: x to its right, y along its forward (+Z) axis.
struct FootprintBox {
  eng::Vec2 center{0.f};
  eng::Vec2 half{0.f};
  bool operator==(const FootprintBox&) const = default;
};

/// What a vehicle covers on the ground: its boxes in its own frame and its heading (yaw in
/// degrees, as in Transform) held for the whole trip.
struct Footprint {
  float yaw = 0.f;
  std::vector<FootprintBox> boxes;
  bool operator==(const Footprint&) const = default;
};

/// Foresees where one runner lap and one traffic trip meet. Both are sampled on a fixed time
/// grid from their start (a launch of the runner, a send of the vehicle), on the ground plane
/// (x, z). `meets` then answers, for a vehicle sent `offset` seconds after the launch, whether
/// it would touch the runner anywhere along the lap; the answer per footprint is worked out
/// once and kept, so asking costs a table look-up.
class CrossingForecast {
 public:
  /// Seconds between two samples.
  static constexpr float kStep = 0.02f;

  struct Runner {
    /// The runner's origin followed by the route points, on the ground (x, z).
    std::vector<eng::Vec2> route;
    /// Seconds per scene unit of every leg.
    float pace = 0.06f;
    /// Seconds at the origin before the first leg starts.
    float delay = 0.05f;
    /// Easing of each leg (elapsed fraction -> travelled fraction); linear when null.
    const eng::Curve* curve = nullptr;
    /// Radius of the circle that holds the runner's body.
    float radius = 1.f;
  };
  struct Traffic {
    /// The traffic origin followed by the path nodes, on the ground (x, z).
    std::vector<eng::Vec2> path;
    /// Seconds per scene unit.
    float pace = 0.1f;
  };

  /// Samples a lap and a trip; forgets every footprint worked out before. `margin` widens the
  /// runner's circle (scene units) to cover the grid and a frame of lag.
  void plan(const Runner& runner, const Traffic& traffic, float margin);
  bool planned() const { return planned_; }

  /// Whether a vehicle with footprint `f`, sent `offset` seconds after a launch now (negative:
  /// sent before), would touch the runner before its lap is done.
  bool meets(const Footprint& f, float offset);
  /// Seconds since its send of a vehicle at ground point `p` on its trip (the nearest sample).
  float elapsedAt(eng::Vec2 p) const;
  /// Seconds from launch to the end of the lap.
  float lapSeconds() const { return static_cast<float>(runner_.size()) * kStep; }
  /// Seconds of a whole trip.
  float tripSeconds() const { return static_cast<float>(vehicle_.size()) * kStep; }

 private:
  struct Known {
    Footprint footprint;
    std::vector<std::uint8_t> hit;  ///< per offset step, from -vehicle_.size()
  };
  const Known& work(const Footprint& f);

  bool planned_ = false;
  float reach_ = 0.f;  ///< runner radius plus margin
  std::vector<eng::Vec2> runner_;
  std::vector<eng::Vec2> vehicle_;
  std::vector<Known> known_;
};

}  // namespace app
