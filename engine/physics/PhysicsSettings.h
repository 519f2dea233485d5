#pragma once

namespace eng {

/// The physics world's tuning, in seconds, metres and radians. Times are turned into whole
/// steps of `fixedStep` where they are used (the first step count whose time reaches them), so
/// they mean the same at any step length.
struct PhysicsSettings {
  /// Length of one physics step (s).
  float fixedStep = 0.02f;
  /// Most steps run in one frame; a longer backlog is dropped.
  int maxStepsPerFrame = 5;
  /// A dynamic body nearly still for this long rests: it is held where it lies, out of the
  /// solver and of the broadphase pairs with other resting bodies and the static world (s).
  float timeToRest = 0.2f;
  /// A body woken from rest and not moved since rests again after this long still (s).
  float timeToRestAgain = 0.06f;
  /// Nearly still: slower than this (m/s) ...
  float restSpeed = 0.08f;
  /// ... and turning slower than this (rad/s).
  float restSpin = 0.15f;
  /// A dynamic body faster than this wakes a resting body its bounds meet; slower, it meets
  /// the resting body as an obstacle, so a pile is not stirred by its own settling (m/s).
  float wakeSpeed = 0.3f;
  /// A kinematic or all-frozen body left in place this long sleeps until code moves it (s).
  float timeToSleepInPlace = 0.04f;
};

}  // namespace eng
