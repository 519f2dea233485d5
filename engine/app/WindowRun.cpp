/*
 * Advances a windowed scene one step at a time: poll the backend, settle the pause state, then
 * either redraw the standing picture or run a frame and present it. The caller repeats step()
 * until it returns false, which a quit, a stop request, the callback, a screenshot or a run limit
 * brings about.
 */
#include "engine/app/WindowRun.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/app/LivePointer.h"
#include "engine/app/Screenshot.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Clock.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {
double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

WindowRun::WindowRun(AppBackend& backend, Scene& scene, Settings settings)
    : backend_(backend),
      scene_(scene),
      settings_(std::move(settings)),
      pointer_(scene.findSystem<LivePointer>()),
      audio_(scene.findSystem<AudioSystem>()),
      renderer_(scene.findSystem<Renderer>()),
      now_(steadySeconds) {
  last_ = now_();
}

void WindowRun::setTimeSource(std::function<double()> now) {
  now_ = std::move(now);
  // Restarts the measurement, since the new source may count from another zero and the next frame
  // time would otherwise mix two clocks.
  last_ = now_();
}

void WindowRun::applyPause() {
  // The two causes stay separate: if the user pauses, leaves the window and returns, the run
  // remains paused, and the unchanged result sends no second notice.
  const bool want = userPaused_ || !active_;
  if (want == paused_) return;
  paused_ = want;
  scene_.trace().event("pause", {{"paused", want}});
  if (audio_) audio_->setAppPaused(want);
  scene_.applicationPause(want);
}

bool WindowRun::takeScreenshot() {
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  if (!renderer_ || !renderer_->readPixels(rgba, w, h)) {
    error_ = settings_.screenshot + ": the renderer has no picture to read";
    return false;
  }
  if (auto written = writePng(settings_.screenshot, rgba, w, h); !written) {
    error_ = written.error().message;
    return false;
  }
  shot_ = true;
  return true;
}

bool WindowRun::step() {
  AppEvents events;
  Input& staged = pointer_ ? pointer_->staged() : scratch_;
  backend_.poll(staged, events);
  if (pointer_) pointer_->setActionHeld(events.actionHeld);
  // Both early exits skip the frame, its callback and the present.
  if (events.quit) return false;
  if (settings_.stopRequested && settings_.stopRequested()) return false;
  if (events.togglePause) userPaused_ = !userPaused_;
  if (events.focusChanged) active_ = events.focused;
  applyPause();

  const double now = now_();
  if (paused_) {
    // The picture stays up (and follows a resize) while the game stands still.
    scene_.input().setScreenSize(staged.screenSize());
    scene_.input().setSafeArea(staged.safeArea());
    if (renderer_) renderer_->renderPhase(scene_);
    backend_.present();
    last_ = now_();  // time spent paused, drawing included, is not game time
    return true;
  }
  // A fixed step ignores real time. Otherwise the elapsed time is clamped, so a long stall slows
  // the game instead of making it jump.
  const float dt = settings_.fixedDt > 0.f
                       ? settings_.fixedDt
                       : static_cast<float>(std::clamp(now - last_, 0.0,
                                                       static_cast<double>(Clock::kMaxFrameTime)));
  last_ = now;
  scene_.frame(dt);
  ++frames_;
  bool go = !settings_.afterFrame || settings_.afterFrame(scene_);
  const double t = scene_.clock().time();
  // The tolerance absorbs rounding: 1.9999999999 counts as having reached 2. The pixels are read
  // before present, as a buffer swap may leave their contents undefined. The run ends even if the
  // capture fails, with the reason in error_.
  if (!settings_.screenshot.empty() && t + 1e-9 >= settings_.screenshotAt) {
    takeScreenshot();
    go = false;
  }
  backend_.present();
  if (frames_ == 1 && settings_.firstPresented) settings_.firstPresented();
  if (settings_.frames && frames_ >= *settings_.frames) go = false;
  if (settings_.seconds && t + 1e-9 >= *settings_.seconds) go = false;
  return go;
}

}  // namespace eng
