#pragma once
#include <cstdint>

namespace eng {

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
