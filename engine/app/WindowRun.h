#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/app/AppBackend.h"
#include "engine/scene/Input.h"

namespace eng {

class AudioSystem;
class LivePointer;
class Renderer;
class Scene;

/// The loop of a run with a window, one iteration at a time, so that a desktop loop and a
/// browser's animation frames drive the same code. Each step(): the backend's poll, then
/// either the scene's frame (real time since the last frame, at most Clock::kMaxFrameTime, or
/// a fixed step) or, while paused, only a redraw of the scene as it stands; then present().
///
/// Pause: Escape (togglePause) or the app becoming inactive (focus lost, minimised, hidden).
/// While paused the scene clock stands still (no frames), the audio system freezes every voice
/// and components have had Scene::applicationPause(true); on return they get false, the sounds
/// go on where they were and the time spent paused is not game time. A pause asked with Escape
/// outlasts a focus change: coming back to the window does not resume it. Each change is a
/// trace event {"ev":"pause","paused":...}, written before anything of the frame that follows
/// it (so a resume comes before that frame's game events).
///
/// The scene's systems are found by type: the LivePointer (fed by the backend's poll), the
/// AudioSystem (paused and resumed) and the Renderer (redraws while paused, screenshots).
class WindowRun {
 public:
  struct Settings {
    /// Seconds every frame advances; 0: real time.
    float fixedDt = 0.f;
    /// Stop after this many frames, or once the game time reaches `seconds`.
    std::optional<std::uint64_t> frames;
    std::optional<double> seconds;
    /// Write the frame at game time `screenshotAt` as a PNG here, then stop.
    std::string screenshot;
    double screenshotAt = 0.0;
    /// Called after every frame; false stops the run.
    std::function<bool(Scene&)> afterFrame;
    /// Called once, right after the first frame was presented.
    std::function<void()> firstPresented;
    /// Asked at every step, before the frame: true ends the run there (a stop signal).
    std::function<bool()> stopRequested;
  };

  WindowRun(AppBackend& backend, Scene& scene, Settings settings);

  /// One iteration (see above). False once the run is over: the window was closed, a limit or
  /// the screenshot was reached, the screenshot failed (error() says why), or a stop was
  /// requested.
  bool step();

  bool paused() const { return paused_; }
  /// Frames run so far (redraws while paused are not frames).
  std::uint64_t frames() const { return frames_; }
  /// Why the run stopped short; empty when it did not.
  const std::string& error() const { return error_; }
  /// Whether the screenshot was written.
  bool screenshotTaken() const { return shot_; }
  /// The clock that real-time frames are measured with, in seconds (tests set their own).
  void setTimeSource(std::function<double()> now);
  /// The next real-time frame counts from now. For a backend that gets no steps at all while
  /// the app is inactive (a hidden web page has no animation frames): call it before the step
  /// that returns, so the time away does not become one long frame.
  void restartFrameTime() { last_ = now_(); }

 private:
  void applyPause();
  bool takeScreenshot();

  AppBackend& backend_;
  Scene& scene_;
  Settings settings_;
  LivePointer* pointer_ = nullptr;
  AudioSystem* audio_ = nullptr;
  Renderer* renderer_ = nullptr;
  Input scratch_;  // poll target when the scene has no LivePointer
  std::function<double()> now_;
  double last_ = 0.0;
  bool started_ = false;
  bool userPaused_ = false;
  bool active_ = true;
  bool paused_ = false;
  bool shot_ = false;
  std::uint64_t frames_ = 0;
  std::string error_;
};

}  // namespace eng
