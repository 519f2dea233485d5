#pragma once
#include <memory>
#include <string>

#include "engine/core/Math.h"
#include "engine/core/Result.h"
#include "engine/render/GlProcLoader.h"

namespace eng {

class Input;

/// What happened to the app since the last poll.
struct AppEvents {
  /// The user closed the window (or the browser tab is going away).
  bool quit = false;
  /// The app lost its focus or was minimised or hidden (true), or came back (false).
  bool focusChanged = false;
  bool focused = true;  ///< valid when focusChanged
  /// The player asked to pause or resume (Escape).
  bool togglePause = false;
  /// The keyboard's action keys (Space or Enter) are held: the game's main control is held
  /// down like a touch. A state, not an event: set on every poll.
  bool actionHeld = false;
};

/// How the window is opened.
struct WindowConfig {
  std::string title = "Game";
  int width = 540;   ///< in screen points (pixels at a device pixel ratio of 1)
  int height = 960;  ///< in screen points
  bool hidden = false;
  bool fullscreen = false;
  /// Insets (left, right, top, bottom) in pixels taken off the safe area, to try a phone's notch
  /// and home bar on a desktop; zero: the window system's own.
  Vec4 safeInsets{0.f};
  /// OpenGL ES 3.0 instead of desktop GL 3.3 core (to try the GLES path on a desktop).
  bool glEs = false;
  /// Waits for the display's refresh on present() where the driver allows it.
  bool vsync = true;
};

/// The window, its events and its GL context, behind one interface: SDL on desktops, the browser
/// on the web, nothing at all in headless runs. Everything runs on the main thread.
///
/// Per frame the app calls poll() (pointer and lifecycle), runs the scene's frame (whose input
/// step reads what poll() gathered, whose render step draws into the context), then present().
class AppBackend {
 public:
  virtual ~AppBackend() = default;
  /// Gathers the window's pending events: the pointer state for the next frame's input step
  /// goes to `in` (pixels, origin bottom-left, the drawable's size as the screen size, the safe
  /// area), lifecycle changes to `events`.
  virtual void poll(Input& in, AppEvents& events) = 0;
  /// Shows the frame just drawn (swaps buffers); nothing without a window.
  virtual void present() = 0;
  /// The drawable's size in pixels (on a high-DPI screen larger than the window in points).
  virtual Vec2 drawableSize() const = 0;
  /// GL loader of the backend's context, or nullptr when there is none (headless).
  virtual GlProcLoader glLoader() const = 0;
  /// Whether the context is OpenGL ES / WebGL (shaders use "#version 300 es").
  virtual bool glEs() const = 0;
  /// Keeps the screen from dimming or sleeping while `on` (the platform's screen-saver hook);
  /// nothing where there is no screen.
  virtual void keepScreenAwake(bool /*on*/) {}
};

/// No window: a fixed screen size (pixels) and its safe area (insets as in WindowConfig), no
/// events, no GL.
std::unique_ptr<AppBackend> makeHeadlessBackend(Vec2 screen, Vec4 safeInsets = Vec4(0.f));

}  // namespace eng
