#pragma once
#include <cstdint>

namespace eng {

/// The longest frame the engine runs as one (s): physics catches up at most 5 steps of 0.02 s a
/// frame, so a longer frame would let game time run ahead of physics. Real-time loops cap their
/// frame time here; fixed frame times above it are refused.
inline constexpr float kMaxFrameTime = 0.1f;

/// The engine's one time tolerance (s). Durations are compared with sums of frame times
/// (60 x 1/60 is 0.99999... in floating point); a sum within this of a duration has reached it.
/// Far below any frame time, so it never moves an event by a whole frame on its own.
inline constexpr double kTimeTolerance = 1e-6;

/// `elapsed` seconds have reached `duration`: at or beyond it, up to kTimeTolerance. Waits,
/// legs, walks, delayed destruction and the end of a sound end on the first frame this holds.
/// Sum the frame times in double.
constexpr bool timeReached(double elapsed, double duration) {
  return elapsed + kTimeTolerance >= duration;
}

/// `elapsed` is beyond `duration` by more than kTimeTolerance. A tween draws every frame whose
/// time is not beyond its length, the frame at exactly its length included.
constexpr bool timePassed(double elapsed, double duration) {
  return elapsed > duration + kTimeTolerance;
}

/// The scene's only source of time. Advanced once per frame by Scene::frame; game code never
/// reads wall time.
class Clock {
 public:
  /// The longest frame a real-time loop runs: after a hitch the game slows down rather than
  /// jumping ahead (a runner never skips through traffic).
  static constexpr float kMaxFrameTime = 0.1f;

  /// Seconds since the scene started (sum of all frame times so far).
  double time() const { return time_; }
  /// Length of the current frame in seconds.
  float deltaTime() const { return dt_; }
  /// Number of frames run so far; the first frame is frame 1.
  std::uint64_t frameCount() const { return frame_; }

  /// Starts a new frame of length dt seconds.
  void advance(float dt) {
    dt_ = dt;
    time_ += dt;
    ++frame_;
  }

 private:
  double time_ = 0.0;
  float dt_ = 0.f;
  std::uint64_t frame_ = 0;
};

}  // namespace eng
