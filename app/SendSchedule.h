#pragma once
#include <vector>

#include "engine/core/Math.h"

namespace eng {
class Random;
}

namespace app {

/// Guesses when the traffic scheduler will send its next vehicles, from what a player can
/// know: the level's kind of traffic and its timing ranges, the light's phase and when it
/// began, and when the last vehicle appeared. Each call to `draw` gives one possible future.
class SendSchedule {
 public:
  enum class Kind { None, Light, Direct, Train };
  enum class Phase { Unknown, Stop, Ready, Go, Hold };

  /// The level's timetable: `gap` between two vehicles (for trains, between two trains) and,
  /// for a light level, `light` the length of a phase, both (shortest, longest) in seconds.
  void setLevel(Kind kind, eng::Vec2 gap, eng::Vec2 light);
  /// The timetable (re)started at `time` (a level was loaded).
  void restart(double time);
  /// A vehicle appeared at `time`.
  void sent(double time);
  /// The light turned to `phase` at `time`.
  void lightPhase(Phase phase, double time);

  /// Fills `out` with one possible sequence of send times after `now`, up to `now + horizon`.
  void draw(double now, double horizon, eng::Random& random, std::vector<double>& out) const;

 private:
  Kind kind_ = Kind::None;
  eng::Vec2 gap_{1.f, 2.f};
  eng::Vec2 light_{2.f, 4.f};
  double start_ = 0.0;      ///< the timetable's start
  double lastSend_ = -1e9;  ///< the last vehicle seen (before start_: none in this timetable)
  Phase phase_ = Phase::Unknown;
  double phaseAt_ = 0.0;
};

}  // namespace app
