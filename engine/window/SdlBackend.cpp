/*
 * Runs an SDL window with an OpenGL context and turns SDL's event queue into per-frame input and
 * lifecycle flags. makeWindowBackend can first check that there is a display to show on;
 * SdlBackend::open then builds the window and hands its State to the backend. Each poll drains the
 * queue through State::handle, which records what happened, then refreshes the sizes and converts
 * the recorded positions to drawable pixels for Input. A click or lone tap that starts and ends
 * inside one poll is kept for that frame by flags the next poll clears.
 */
#include "engine/window/SdlBackend.h"

#include "engine/window/WindowBackend.h"

#include <SDL.h>

#include <array>
#include <cstdlib>

#include "engine/app/ScreenMath.h"
#include "engine/core/Log.h"
#include "engine/scene/Input.h"

namespace eng {

namespace {

constexpr std::size_t kMaxFingers = 10;
// One bit per key, so several can be held at once: with Space and Return down the mask is 3, and
// letting go of Space leaves 2, so the action stays held.
constexpr unsigned kKeySpace = 1u, kKeyReturn = 2u, kKeyPadEnter = 4u;

// Returns 0 for every other key, which makes setting or clearing its bit in the mask do nothing.
unsigned actionKeyBit(SDL_Keycode key) {
  switch (key) {
    case SDLK_SPACE:
      return kKeySpace;
    case SDLK_RETURN:
      return kKeyReturn;
    case SDLK_KP_ENTER:
      return kKeyPadEnter;
    default:
      return 0u;
  }
}

Vec2 toVec2(int x, int y) {
  return Vec2(static_cast<float>(x), static_cast<float>(y));
}

}  // namespace

struct SdlBackend::State {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  std::uint32_t id = 0;
  bool es = false;
  bool vsync = false;
  Vec4 insets{0.f};
  // Points and pixels differ on a high-DPI display: a window of 800x600 points may have a drawable
  // of 1600x1200 pixels. Mouse events come in points, so poll needs both sizes to convert them.
  Vec2 windowPoints{0.f};
  Vec2 drawable{0.f};

  // Pointer state as the window system reports it (points, origin top-left).
  bool mouseDown = false;
  bool mouseClicked = false;  // pressed during this poll (a quick click still shows once)
  Vec2 mousePoint{0.f};
  struct Finger {
    SDL_TouchID touch = 0;
    SDL_FingerID finger = 0;
    Vec2 pos{0.f};       // normalised to the window
    bool fresh = false;  // went down during this poll
  };
  // Only the first fingerCount entries are valid, in the order the fingers went down; entry 0 is
  // the one whose position poll reports.
  std::array<Finger, kMaxFingers> fingers{};
  std::size_t fingerCount = 0;
  bool tapped = false;  // a finger went down and up during this poll with no other down
  Vec2 tapPos{0.f};
  // Outlives the touch, so a frame without fingers still reports where the last one was instead of
  // jumping to the origin.
  Vec2 lastTouchPixels{0.f};
  unsigned keys = 0;

  // Lifecycle: active = focused, not minimised and not hidden.
  bool focused = true;
  bool minimised = false;
  bool hidden = false;

  // All three conditions must hold: a window restored from minimised but not yet focused is still
  // inactive.
  bool active() const { return focused && !minimised && !hidden; }
  void refreshSizes() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    windowPoints = toVec2(w, h);
    SDL_GL_GetDrawableSize(window, &w, &h);
    drawable = toVec2(w, h);
  }
  // Drops held presses when the window goes inactive, since their releases may never be delivered
  // here. Positions are left alone, so the pointer does not move.
  void letGo() {
    mouseDown = false;
    fingerCount = 0;
    keys = 0;
  }
  // Matches device and finger together, as a finger id alone need not be unique across touch
  // devices. The index is good only until a finger is removed, because removal shifts the later
  // entries down.
  int findFinger(SDL_TouchID t, SDL_FingerID f) const {
    for (std::size_t i = 0; i < fingerCount; ++i)
      if (fingers[i].touch == t && fingers[i].finger == f) return static_cast<int>(i);
    return -1;
  }
  void handle(const SDL_Event& e, AppEvents& events);
};

void SdlBackend::State::handle(const SDL_Event& e, AppEvents& events) {
  switch (e.type) {
    case SDL_QUIT:
      events.quit = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.windowID != id) break;
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
          focused = false;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          focused = true;
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          minimised = true;
          break;
        // A minimised window can come back straight to maximised, so either event ends the
        // minimised state.
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          minimised = false;
          break;
        case SDL_WINDOWEVENT_HIDDEN:
          hidden = true;
          break;
        case SDL_WINDOWEVENT_SHOWN:
          hidden = false;
          break;
        case SDL_WINDOWEVENT_CLOSE:
          events.quit = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      if (e.key.windowID != id && e.key.windowID != 0) break;
      if (e.key.keysym.sym == SDLK_ESCAPE && e.key.repeat == 0) {
        // Flips rather than sets, so two presses within one poll cancel out. Auto-repeat is
        // excluded above, or holding the key would keep toggling the pause.
        events.togglePause = !events.togglePause;
      } else if (e.key.keysym.sym == SDLK_F11 && e.key.repeat == 0) {
        // SDL_WINDOW_FULLSCREEN_DESKTOP contains the SDL_WINDOW_FULLSCREEN bit, so this test
        // recognises the desktop mode set below as well.
        const bool full = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
        SDL_SetWindowFullscreen(
            window, full ? 0u : static_cast<std::uint32_t>(SDL_WINDOW_FULLSCREEN_DESKTOP));
      } else {
        // Auto-repeats of Escape and F11 also end up here and add nothing, because their bit is 0.
        keys |= actionKeyBit(e.key.keysym.sym);
      }
      break;
    case SDL_KEYUP:
      // The window is not checked here, so a release clears its bit whichever window it is
      // reported for.
      keys &= ~actionKeyBit(e.key.keysym.sym);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // SDL also makes mouse events out of touches; skipping those keeps one finger from counting
      // as both a mouse press and a touch.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      if (e.button.windowID != id && e.button.windowID != 0) break;
      mousePoint = toVec2(e.button.x, e.button.y);
      mouseDown = e.type == SDL_MOUSEBUTTONDOWN;
      if (mouseDown) mouseClicked = true;
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      if (e.motion.windowID != id && e.motion.windowID != 0) break;
      mousePoint = toVec2(e.motion.x, e.motion.y);
      break;
    case SDL_FINGERDOWN: {
      const int i = findFinger(e.tfinger.touchId, e.tfinger.fingerId);
      const Vec2 p(e.tfinger.x, e.tfinger.y);
      if (i >= 0) {
        // A second down for a finger already tracked only moves it, so the count stays right.
        fingers[static_cast<std::size_t>(i)].pos = p;
      } else if (fingerCount < kMaxFingers) {
        fingers[fingerCount++] = Finger{e.tfinger.touchId, e.tfinger.fingerId, p, true};
      }
      break;
    }
    case SDL_FINGERMOTION: {
      const int i = findFinger(e.tfinger.touchId, e.tfinger.fingerId);
      if (i >= 0) fingers[static_cast<std::size_t>(i)].pos = Vec2(e.tfinger.x, e.tfinger.y);
      break;
    }
    case SDL_FINGERUP: {
      const int i = findFinger(e.tfinger.touchId, e.tfinger.fingerId);
      if (i < 0) break;
      // Only a lone finger that went down in this same poll counts as a tap; one carried over from
      // an earlier poll has already been reported as held.
      if (fingerCount == 1 && fingers[static_cast<std::size_t>(i)].fresh) {
        tapped = true;
        tapPos = Vec2(e.tfinger.x, e.tfinger.y);
      }
      // Keep the order of the others: the earliest finger still down stays the first touch.
      for (std::size_t k = static_cast<std::size_t>(i); k + 1 < fingerCount; ++k)
        fingers[k] = fingers[k + 1];
      --fingerCount;
      break;
    }
    default:
      break;
  }
}

// Each step depends on the one before: attributes, window, context, making it current, swap
// interval. A failure after the SDL start goes through the fail lambda, which undoes whatever
// exists by then.
Result<std::unique_ptr<SdlBackend>> SdlBackend::open(const WindowConfig& config) {
  // SIGINT and SIGTERM are the program's to handle (they would become a quit event that nobody
  // polls while the game loads).
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return Error{std::string("cannot start the video layer: ") + SDL_GetError()};
  auto fail = [](std::unique_ptr<State>& st, const char* what) -> Error {
    // The message is taken before the clean-up, whose own SDL calls could replace the error text.
    Error err{std::string(what) + ": " + SDL_GetError()};
    if (st->context) SDL_GL_DeleteContext(st->context);
    if (st->window) SDL_DestroyWindow(st->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return err;
  };
  auto st = std::make_unique<State>();
  st->es = config.glEs;
  st->insets = config.safeInsets;
  // Clears attributes left by an earlier window. The new ones must be set before SDL_CreateWindow,
  // which uses them to choose the window's pixel format.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                      config.glEs ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, config.glEs ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

  std::uint32_t flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= config.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  st->window = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED,
                                SDL_WINDOWPOS_CENTERED, config.width, config.height, flags);
  if (!st->window) return fail(st, "cannot open a window");
  st->context = SDL_GL_CreateContext(st->window);
  if (!st->context)
    return fail(st, config.glEs ? "cannot make an OpenGL ES 3.0 context"
                                : "cannot make an OpenGL 3.3 core context");
  if (SDL_GL_MakeCurrent(st->window, st->context) != 0)
    return fail(st, "cannot use the GL context");
  // The swap interval applies to the current context, so this follows SDL_GL_MakeCurrent. The flag
  // records what the driver accepted, not what was asked: a refused request leaves it false and
  // the window still opens.
  st->vsync = config.vsync && SDL_GL_SetSwapInterval(1) == 0;
  if (!config.vsync) SDL_GL_SetSwapInterval(0);
  st->id = SDL_GetWindowID(st->window);
  st->refreshSizes();
  // Events from before the window existed (or of an earlier one) are not this window's.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  return std::unique_ptr<SdlBackend>(new SdlBackend(std::move(st)));
}

SdlBackend::SdlBackend(std::unique_ptr<State> state) : s_(std::move(state)) {}

// Unbinds the context before deleting it, and deletes it before its window. SDL counts subsystem
// starts, so the last call gives back only the one that open took.
SdlBackend::~SdlBackend() {
  SDL_GL_MakeCurrent(s_->window, nullptr);
  SDL_GL_DeleteContext(s_->context);
  SDL_DestroyWindow(s_->window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlBackend::poll(Input& in, AppEvents& events) {
  State& s = *s_;
  events = AppEvents{};
  s.mouseClicked = false;
  s.tapped = false;
  // Fingers still down from the last poll are no longer new, so lifting one now is a plain release
  // and not a tap.
  for (std::size_t i = 0; i < s.fingerCount; ++i) s.fingers[i].fresh = false;
  // Compared with the state after the whole queue is drained, so several window events in one poll
  // give at most one focus change.
  const bool wasActive = s.active();
  SDL_Event e;
  while (SDL_PollEvent(&e)) s.handle(e, events);
  if (s.active() != wasActive) {
    events.focusChanged = true;
    events.focused = s.active();
    if (!s.active()) s.letGo();
  }
  // Comes after the events and before the conversions below, so a resize in this poll already
  // applies to this frame's positions.
  s.refreshSizes();

  in.setScreenSize(s.drawable);
  in.setSafeArea(insetSafeArea(s.drawable, s.insets));
  // A press and release in the same poll leave mouseDown false but mouseClicked true: the button
  // reads as held this frame and as released at the next poll.
  in.setMouse(s.mouseDown || s.mouseClicked,
              windowPointToPixels(s.mousePoint, s.windowPoints, s.drawable));
  if (s.fingerCount > 0) {
    s.lastTouchPixels = touchToPixels(s.fingers[0].pos, s.drawable);
    // Passes the number of fingers down but only the earliest one's position.
    in.setTouch(static_cast<int>(s.fingerCount), s.lastTouchPixels);
  } else if (s.tapped && s.active()) {
    s.lastTouchPixels = touchToPixels(s.tapPos, s.drawable);
    in.setTouch(1, s.lastTouchPixels);
  } else {
    in.setTouch(0, s.lastTouchPixels);
  }
  events.actionHeld = s.keys != 0;
}

void SdlBackend::present() {
  SDL_GL_SwapWindow(s_->window);
}

// The size as of the last poll, or of open before the first one.
Vec2 SdlBackend::drawableSize() const {
  return s_->drawable;
}

GlProcLoader SdlBackend::glLoader() const {
  return &SDL_GL_GetProcAddress;
}

bool SdlBackend::glEs() const {
  return s_->es;
}

void SdlBackend::keepScreenAwake(bool on) {
  if (on)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

Vec2 SdlBackend::windowSize() const {
  return s_->windowPoints;
}

bool SdlBackend::fullscreen() const {
  return (SDL_GetWindowFlags(s_->window) & SDL_WINDOW_FULLSCREEN) != 0;
}

std::uint32_t SdlBackend::windowId() const {
  return s_->id;
}

// Looks glGetString up through SDL instead of linking to a GL library, and gives an empty string
// when the function or its answer is missing.
std::string SdlBackend::glVersion() const {
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlVersion = 0x1F02;
  auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* v = get ? get(kGlVersion) : nullptr;
  return v ? std::string(reinterpret_cast<const char*>(v)) : std::string();
}

bool SdlBackend::vsync() const {
  return s_->vsync;
}

// With mustBeSeen, refuses to open a window that nobody could see. An environment variable set to
// an empty string counts as unset, and a driver named in SDL_VIDEODRIVER skips both display
// checks.
Result<std::unique_ptr<AppBackend>> makeWindowBackend(const WindowConfig& config, bool mustBeSeen) {
  if (mustBeSeen) {
    // Without a display SDL falls back to drivers that show nothing: a window there would
    // sit unseen. A driver asked for by name is the caller's choice.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!asked || !*asked) && (!x11 || !*x11) && (!wayland || !*wayland))
      return Error{"no display (DISPLAY and WAYLAND_DISPLAY are unset)"};
    if (!asked || !*asked) {
      // This trial start comes before the one in open, so it needs the signal hint as well.
      SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return Error{std::string("no display: ") + SDL_GetError()};
      // Copied into a string because the name is still needed for the check and the message after
      // the subsystem is shut down.
      const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      if (driver == "offscreen" || driver == "dummy" || driver == "evdev")
        return Error{
            "no display (DISPLAY and WAYLAND_DISPLAY lead nowhere; the video layer "
            "found only its '" +
            driver + "' driver)"};
    }
  }
  auto opened = SdlBackend::open(config);
  if (!opened) return opened.error();
  // Valid only until the pointer is moved out in the return below, so the log line has to come
  // first.
  const SdlBackend& b = **opened;
  log::info("window %gx%g points, drawable %gx%g pixels, %s", b.windowSize().x, b.windowSize().y,
            b.drawableSize().x, b.drawableSize().y, b.glVersion().c_str());
  return std::unique_ptr<AppBackend>(std::move(*opened));
}

}  // namespace eng
