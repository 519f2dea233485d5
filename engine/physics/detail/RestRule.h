#pragma once
// Private to engine/physics: when bodies rest, sleep in place and wake. Plain numbers only, so
// the rule is the same wherever it is asked and can be checked without the backend.
#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsSettings.h"

namespace eng::physics_detail {

/// The fewest whole steps of `step` seconds whose time reaches `seconds` (eng::timeReached);
/// at least one.
inline int stepsFor(float seconds, float step) {
  if (!(step > 0.f)) return 1;
  const double n = std::ceil((static_cast<double>(seconds) - kTimeTolerance) / step);
  return n < 1.0 ? 1 : static_cast<int>(std::min(n, 1e9));
}

/// What a body not at rest is, as seen by a resting body it meets.
enum class Stirrer {
  None,     ///< static, asleep, resting, a trigger: never wakes a resting body
  Dynamic,  ///< simulated: wakes what its bounds meet when fast enough
  ByCode,   ///< kinematic body, all-frozen body or collider moved by code: wakes what it touches
};

/// Counts of one body's quiet steps.
struct StillCount {
  /// Consecutive steps a dynamic body has been nearly still.
  int stillSteps = 0;
  /// Woken from rest and not moved since: it rests again sooner.
  bool woken = false;
  /// Consecutive steps a kinematic or all-frozen body has been left in place.
  int stepsInPlace = 0;
};

/// The one rule of resting and waking, for the settings of the current step.
class RestRule {
 public:
  explicit RestRule(const PhysicsSettings& s)
      : s_(s),
        restSteps_(stepsFor(s.timeToRest, s.fixedStep)),
        restAgainSteps_(stepsFor(s.timeToRestAgain, s.fixedStep)),
        sleepSteps_(stepsFor(s.timeToSleepInPlace, s.fixedStep)) {}

  /// Nearly still: slower than restSpeed and turning slower than restSpin.
  bool still(Vec3 velocity, Vec3 spin) const {
    return glm::dot(velocity, velocity) <= s_.restSpeed * s_.restSpeed &&
           glm::dot(spin, spin) <= s_.restSpin * s_.restSpin;
  }

  /// After a step, for an awake dynamic body with these speeds: counts its still steps; true
  /// when it rests now. A body that moves starts counting afresh (and is no longer "woken").
  bool restsAfterStep(StillCount& c, Vec3 velocity, Vec3 spin) const {
    if (!still(velocity, spin)) {
      c.stillSteps = 0;
      c.woken = false;
      return false;
    }
    return ++c.stillSteps >= (c.woken ? restAgainSteps_ : restSteps_);
  }

  /// Before a step, for a kinematic or all-frozen body: counts the steps it has been left in
  /// place; true while it should be asleep (from the step its time in place is reached until
  /// it is moved again).
  bool sleepsInPlace(StillCount& c, bool moved) const {
    if (moved) {
      c.stepsInPlace = 0;
      return false;
    }
    if (c.stepsInPlace < sleepSteps_) ++c.stepsInPlace;
    return c.stepsInPlace >= sleepSteps_;
  }

  /// Whether a body that is not resting wakes a resting one it meets: a dynamic body when its
  /// bounds meet and it moves faster than wakeSpeed; something moved by code only once they
  /// touch (it passes into the resting body for one step, which then gives way) and while it
  /// moves. Woken by bounds alone, a carpet of resting bodies would wake wherever anything
  /// walks over it, and never rest.
  bool wakes(Stirrer other, Vec3 velocity, Vec3 spin, bool touching) const {
    switch (other) {
      case Stirrer::Dynamic:
        return glm::dot(velocity, velocity) > s_.wakeSpeed * s_.wakeSpeed;
      case Stirrer::ByCode:
        return touching && !still(velocity, spin);
      case Stirrer::None:
        break;
    }
    return false;
  }

  int restSteps() const { return restSteps_; }

 private:
  PhysicsSettings s_;
  int restSteps_;
  int restAgainSteps_;
  int sleepSteps_;
};

}  // namespace eng::physics_detail
