#pragma once

namespace eng {

/// Picks the drawable's scale from how long the page's frames take: a step down when frames run
/// long, a step back up once they have been short for a good while. The wait before a raise
/// doubles whenever a raise soon had to be taken back, so a screen on the edge does not flicker
/// between two sizes. Platform-free; the web backend feeds it the time between animation frames.
class RenderScale {
 public:
  /// The scales it steps through, largest first.
  static constexpr double kSteps[] = {1.0, 0.85, 0.7, 0.55};
  static constexpr int kStepCount = static_cast<int>(sizeof kSteps / sizeof kSteps[0]);

  struct Settings {
    double longMs = 25.0;   ///< mean frame time above this (under 40 frames a second): too slow
    double shortMs = 18.5;  ///< mean frame time below this (a 60 Hz display keeping up): room
    int downAfter = 20;     ///< frames since the last change before a step down (at least 20)
    int upAfter = 120;      ///< frames since the last change before a step up (doubles on flicker)
  };

  RenderScale() = default;
  explicit RenderScale(Settings s) : settings_(s), upAfter_(s.upAfter) {}

  /// One frame took `ms` milliseconds (from one animation frame to the next). True when the
  /// scale changed with it.
  bool frame(double ms);
  /// Forgets the frames so far (after a pause or a resize: the next interval is no frame's).
  void restart();
  double scale() const { return kSteps[step_]; }
  /// 0 for full size, kStepCount - 1 for the smallest.
  int step() const { return step_; }

 private:
  static constexpr int kWindow = 20;  // frames the mean is taken over

  Settings settings_;
  double window_[kWindow] = {};  // the last frames' times, a ring
  double sum_ = 0.0;
  int seen_ = 0;         // frames since the last change or restart
  int sinceRaise_ = -1;  // frames since the last step up, -1 when there was none lately
  int upAfter_ = Settings{}.upAfter;
  int step_ = 0;
};

}  // namespace eng
