#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/app/AppBackend.h"
#include "engine/web/PointerTracker.h"

namespace eng {

/// The app backend of a web page: a canvas that fills the page (the page's stylesheet keeps it
/// portrait), sized at the device pixel ratio, with the page's safe-area insets; touch, mouse
/// and keys on it; a WebGL2 context; the page's visibility and focus as the app's lifecycle.
/// Single-threaded: the page's event handlers only record what happened, poll() hands it over.
///
/// Browsers start sound only inside a user gesture, so the page's audio is resumed from the
/// first touch, click or key (and again after every pause). A hidden or unfocused page gets no
/// animation frames: the sound is suspended right in the event, and the wake hook lets the app
/// take the pause at once rather than at a next frame that would not come.
class BrowserBackend : public AppBackend {
 public:
  /// Binds to the canvas matching the CSS selector `canvas` (e.g. "#canvas").
  explicit BrowserBackend(std::string canvas);
  ~BrowserBackend() override;
  BrowserBackend(const BrowserBackend&) = delete;
  BrowserBackend& operator=(const BrowserBackend&) = delete;

  /// Makes the WebGL2 context current; false (with the browser's reason logged) when the page
  /// cannot have one.
  bool createContext();

  void poll(Input& in, AppEvents& events) override;
  /// Nothing to do: the page shows the frame once the animation-frame callback returns.
  void present() override {}
  Vec2 drawableSize() const override { return pointer_.drawableSize(); }
  GlProcLoader glLoader() const override;
  bool glEs() const override { return true; }

  /// Called inside a visibility or focus event, after the sound was suspended or resumed.
  void setWakeHook(std::function<void()> hook) { wake_ = std::move(hook); }
  /// Whether the page is visible and focused (as of the last event).
  bool active() const { return visible_ && focused_; }

  /// The WebGL context's handle (0 when there is none).
  int contextHandle() const { return context_; }
  /// The WebGL context is lost (the browser took it back: a phone under memory pressure, a
  /// GPU reset); nothing drawn shows until it is restored.
  bool contextLost() const { return contextLost_; }
  /// Called inside the browser's context events: `lost` true when the context went, false when
  /// a new one is ready (the handle stays the same; every GPU resource must be made again).
  void setContextHook(std::function<void(bool lost)> hook) { contextHook_ = std::move(hook); }

  /// The largest pixel ratio the drawable takes (a DPR 3 phone draws at 2).
  static constexpr double kMaxPixelRatio = 2.0;
  /// The drawable's size as a fraction of the canvas' CSS size times the (capped) pixel ratio,
  /// from the next poll on; clamped to (0, 1].
  void setRenderScale(double scale);
  double renderScale() const { return scale_; }
  /// The pixel ratio the drawable has now: min(device ratio, kMaxPixelRatio) * renderScale().
  double drawableRatio() const { return drawRatio_; }

  // Event entry points for the page's handlers (not for game code).
  PointerTracker& pointer() { return pointer_; }
  void keyChanged(const char* key, bool down);
  void setVisible(bool visible);
  void setFocused(bool focused);
  /// A gesture the browser counts as the user's: the audio may start now.
  void userGesture();
  void setContextLost(bool lost);

 private:
  void measure();
  void activeChanged();

  std::string canvas_;
  PointerTracker pointer_;
  std::function<void()> wake_;
  std::function<void(bool)> contextHook_;
  Vec4 insets_{0.f};  // CSS pixels: left, right, top, bottom
  Vec2 css_{0.f};
  double ratio_ = 0.0;
  double scale_ = 1.0;
  double drawRatio_ = 0.0;
  bool contextLost_ = false;
  int measureCountdown_ = 0;
  bool visible_ = true;
  bool focused_ = true;
  bool reportedActive_ = true;
  bool togglePause_ = false;
  bool actionKeys_[2] = {false, false};  // Space, Enter
  bool gestured_ = false;
  int context_ = 0;
};

}  // namespace eng
