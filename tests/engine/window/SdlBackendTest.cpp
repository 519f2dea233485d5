// The desktop backend under SDL's offscreen video driver, fed synthetic events.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/app/LivePointer.h"
#include "engine/app/WindowRun.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/scene/Component.h"
#include "engine/scene/Input.h"
#include "engine/window/SdlBackend.h"
#include "tests/support/TestScene.h"

namespace {

using eng::Vec2;

// Keeps one input and one event record across polls, so tests can see what is held from one poll
// to the next and what is reported only once.
struct Window {
  std::unique_ptr<eng::SdlBackend> backend;
  eng::Input in;
  eng::AppEvents ev;

  // A constructor cannot use ASSERT, so a failed open is recorded as a failure and leaves backend
  // null. Tests check backend before going on.
  explicit Window(eng::WindowConfig cfg = {}) {
    cfg.hidden = true;
    auto b = eng::SdlBackend::open(cfg);
    if (b)
      backend = std::move(*b);
    else
      ADD_FAILURE() << b.error().message;
  }
  void poll() { backend->poll(in, ev); }

  // SDL_PushEvent copies the event, so passing the address of the parameter is fine. It returns 1
  // only when the event was really queued; 0 means a filter dropped it.
  void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  // Coordinates are window pixels from the top-left, as SDL reports them. The which argument tells
  // a real mouse from one that SDL derives from touches.
  void mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    // SDL_Event is a union, so the fields must be written through the member that matches the
    // type.
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = backend->windowId();
      e.motion.which = which;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.windowID = backend->windowId();
      e.button.which = which;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = x;
      e.button.y = y;
    }
    push(e);
  }
  // SDL gives finger positions as fractions of the window from 0 to 1, with y growing downwards.
  void finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.windowID = backend->windowId();
    push(e);
  }
  // A non-zero repeat marks a key-down that comes from holding the key rather than from a new
  // press.
  void key(Uint32 type, SDL_Keycode k, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = backend->windowId();
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.sym = k;
    push(e);
  }
  void window(SDL_WindowEventID what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = backend->windowId();
    e.window.event = static_cast<Uint8>(what);
    push(e);
  }
};

// Each round opens and closes its own window, so the second kind of context must also work after
// the first is gone.
TEST(SdlBackend, OpensADesktopCoreOrAnEsContextAsAsked) {
  for (bool es : {false, true}) {
    SCOPED_TRACE(es ? "ES" : "core");
    eng::WindowConfig cfg;
    cfg.glEs = es;
    Window w(cfg);
    ASSERT_TRUE(w.backend);
    EXPECT_EQ(w.backend->glEs(), es);
    const std::string v = w.backend->glVersion();
    EXPECT_EQ(v.find("OpenGL ES") != std::string::npos, es) << v;
    if (!es) {
      EXPECT_NE(v.find("Core"), std::string::npos) << v;
    }
    ASSERT_NE(w.backend->glLoader(), nullptr);
    EXPECT_NE(w.backend->glLoader()("glClear"), nullptr);
    EXPECT_EQ(w.backend->windowSize(), Vec2(540, 960));
    w.poll();
    // The input learns the screen size from the poll, so this holds only after one.
    EXPECT_EQ(w.in.screenSize(), w.backend->drawableSize());
  }
}

TEST(SdlBackend, MouseIsThePrimaryButtonInDrawablePixelsFromTheBottomLeft) {
  eng::WindowConfig cfg;
  cfg.safeInsets = eng::Vec4(0, 0, 80, 30);
  Window w(cfg);
  ASSERT_TRUE(w.backend);
  w.mouse(SDL_MOUSEMOTION, 100, 200);
  w.poll();
  EXPECT_FALSE(w.in.mouseButton(0));
  // The y axis is flipped: 960 - 200 = 760.
  EXPECT_EQ(w.in.mousePosition(), Vec2(100, 760));
  // The insets are left, right, top and bottom: the bottom 30 lifts the lower edge to 30, and the
  // top 80 lowers the upper edge to 960 - 80 = 880.
  EXPECT_EQ(w.in.safeArea(), (eng::Rect{{0, 30}, {540, 880}}));
  w.mouse(SDL_MOUSEBUTTONDOWN, 270, 900);
  w.poll();
  EXPECT_TRUE(w.in.mouseButton(0));
  EXPECT_EQ(w.in.mousePosition(), Vec2(270, 60));
  w.poll();  // held between polls
  EXPECT_TRUE(w.in.mouseButton(0));
  w.mouse(SDL_MOUSEBUTTONUP, 270, 900);
  w.poll();
  EXPECT_FALSE(w.in.mouseButton(0));
  // A click whose press and release come in the same poll still shows for one frame.
  w.mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
  w.mouse(SDL_MOUSEBUTTONUP, 10, 10);
  w.poll();
  EXPECT_TRUE(w.in.mouseButton(0));
  w.poll();
  EXPECT_FALSE(w.in.mouseButton(0));
  // Mouse events that the window system makes up from touches are not the mouse.
  w.mouse(SDL_MOUSEBUTTONDOWN, 50, 50, SDL_TOUCH_MOUSEID);
  w.mouse(SDL_MOUSEMOTION, 60, 60, SDL_TOUCH_MOUSEID);
  w.poll();
  EXPECT_FALSE(w.in.mouseButton(0));
  // Still the place of the last real click, 960 - 10 = 950 from the bottom.
  EXPECT_EQ(w.in.mousePosition(), Vec2(10, 950));
}

TEST(SdlBackend, TouchesAreCountedAndTheEarliestFingerDownIsTheFirstTouch) {
  Window w;
  ASSERT_TRUE(w.backend);
  w.finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
  w.poll();
  EXPECT_EQ(w.in.touchCount(), 1);
  // A quarter of 540 is 135, and half of 960 is 480.
  EXPECT_EQ(w.in.touchPosition(), Vec2(135, 480));
  EXPECT_FALSE(w.in.mouseButton(0));
  w.finger(SDL_FINGERDOWN, 8, 0.75f, 0.25f);
  w.finger(SDL_FINGERMOTION, 7, 0.5f, 0.75f);
  w.poll();
  EXPECT_EQ(w.in.touchCount(), 2);
  // Finger 7 is still the first touch after the second finger lands, at its moved place: 0.5 * 540
  // = 270 and 960 - 0.75 * 960 = 240.
  EXPECT_EQ(w.in.touchPosition(), Vec2(270, 240));
  w.finger(SDL_FINGERUP, 7, 0.5f, 0.75f);
  w.poll();
  EXPECT_EQ(w.in.touchCount(), 1);
  EXPECT_EQ(w.in.touchPosition(), Vec2(405, 720));  // the other finger is first now
  w.finger(SDL_FINGERUP, 8, 0.75f, 0.25f);
  w.poll();
  EXPECT_EQ(w.in.touchCount(), 0);
  // A tap within one poll shows as one touch for one frame.
  w.finger(SDL_FINGERDOWN, 9, 0.1f, 0.1f);
  w.finger(SDL_FINGERUP, 9, 0.1f, 0.1f);
  w.poll();
  EXPECT_EQ(w.in.touchCount(), 1);
  EXPECT_EQ(w.in.touchPosition(), Vec2(54, 864));
  w.poll();
  EXPECT_EQ(w.in.touchCount(), 0);
}

TEST(SdlBackend, KeysAskForPauseHoldTheActionAndToggleFullscreen) {
  Window w;
  ASSERT_TRUE(w.backend);
  // The steps run in order on one window, so keys left down in one step are still down in the
  // next. togglePause is true only for the poll that saw the press, while actionHeld lasts as long
  // as a key is down.
  struct Step {
    const char* name;
    std::vector<std::pair<Uint32, SDL_Keycode>> keys;
    bool togglePause;
    bool actionHeld;
  };
  // Space, Enter and keypad Enter all hold the same action. Releasing Space while Enter is down
  // must not drop it; it ends with the last of them.
  const Step steps[] = {
      {"escape", {{SDL_KEYDOWN, SDLK_ESCAPE}, {SDL_KEYUP, SDLK_ESCAPE}}, true, false},
      {"nothing", {}, false, false},
      {"space down", {{SDL_KEYDOWN, SDLK_SPACE}}, false, true},
      {"space still held", {}, false, true},
      {"enter down too, space up",
       {{SDL_KEYDOWN, SDLK_RETURN}, {SDL_KEYUP, SDLK_SPACE}},
       false,
       true},
      {"enter up", {{SDL_KEYUP, SDLK_RETURN}}, false, false},
      {"keypad enter", {{SDL_KEYDOWN, SDLK_KP_ENTER}}, false, true},
      {"keypad enter up, another key",
       {{SDL_KEYUP, SDLK_KP_ENTER}, {SDL_KEYDOWN, SDLK_a}},
       false,
       false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    for (auto [type, k] : s.keys) w.key(type, k);
    w.poll();
    EXPECT_EQ(w.ev.togglePause, s.togglePause);
    EXPECT_EQ(w.ev.actionHeld, s.actionHeld);
  }
  // A held Escape repeats; only the first press counts.
  w.key(SDL_KEYDOWN, SDLK_ESCAPE);
  w.poll();
  EXPECT_TRUE(w.ev.togglePause);
  w.key(SDL_KEYDOWN, SDLK_ESCAPE, 1);
  w.poll();
  EXPECT_FALSE(w.ev.togglePause);

  // Compared with the starting state rather than a fixed value, so the test does not depend on how
  // the window opens.
  const bool before = w.backend->fullscreen();
  w.key(SDL_KEYDOWN, SDLK_F11);
  w.poll();
  EXPECT_NE(w.backend->fullscreen(), before);
  // No key-up lies between the two presses. With repeat at 0 this one still counts as new and
  // switches back.
  w.key(SDL_KEYDOWN, SDLK_F11);
  w.poll();
  EXPECT_EQ(w.backend->fullscreen(), before);
}

// Each pair of window events must act the same way: one change to inactive that releases mouse,
// touches and keys, then one change back.
TEST(SdlBackend, FocusMinimiseAndHideAreOneInactiveChangeThatLetsThePointerGo) {
  struct Case {
    SDL_WindowEventID away, back;
  };
  for (const Case c : {Case{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED},
                       Case{SDL_WINDOWEVENT_MINIMIZED, SDL_WINDOWEVENT_RESTORED},
                       Case{SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN}}) {
    SCOPED_TRACE(c.away);
    Window w;
    ASSERT_TRUE(w.backend);
    // Takes in whatever events opening the window left in the queue, so they are not mistaken for
    // the change under test.
    w.poll();
    w.mouse(SDL_MOUSEBUTTONDOWN, 100, 100);
    w.finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
    w.key(SDL_KEYDOWN, SDLK_SPACE);
    // Mouse, finger and key are all down before the window goes away, so the checks after it show
    // real releases.
    w.poll();
    ASSERT_TRUE(w.in.mouseButton(0));
    EXPECT_FALSE(w.ev.focusChanged);
    w.window(c.away);
    w.poll();
    EXPECT_TRUE(w.ev.focusChanged);
    EXPECT_FALSE(w.ev.focused);
    // Their releases go to another window: nothing stays held.
    EXPECT_FALSE(w.in.mouseButton(0));
    EXPECT_EQ(w.in.touchCount(), 0);
    EXPECT_FALSE(w.ev.actionHeld);
    w.poll();
    EXPECT_FALSE(w.ev.focusChanged);  // a change is reported once
    w.window(c.back);
    w.poll();
    EXPECT_TRUE(w.ev.focusChanged);
    EXPECT_TRUE(w.ev.focused);
  }
  // Lost and regained within one poll: no change at all.
  Window w;
  ASSERT_TRUE(w.backend);
  // Both events are queued before a single poll, which must compare the state at its end with the
  // state before.
  w.window(SDL_WINDOWEVENT_FOCUS_LOST);
  w.window(SDL_WINDOWEVENT_FOCUS_GAINED);
  w.poll();
  EXPECT_FALSE(w.ev.focusChanged);
}

TEST(SdlBackend, ResizeChangesTheScreenSizeAndTheSafeAreaFollows) {
  eng::WindowConfig cfg;
  cfg.safeInsets = eng::Vec4(10, 20, 30, 40);
  Window w(cfg);
  ASSERT_TRUE(w.backend);
  w.poll();
  EXPECT_EQ(w.in.screenSize(), Vec2(540, 960));
  // Resizes through SDL itself, so the size and the events come from the library and not from the
  // test.
  SDL_SetWindowSize(SDL_GetWindowFromID(w.backend->windowId()), 1170, 540);
  w.poll();
  EXPECT_EQ(w.backend->windowSize(), Vec2(1170, 540));
  EXPECT_EQ(w.in.screenSize(), Vec2(1170, 540));
  // The insets keep their size while the window changes: right is 1170 - 20 = 1150 and top is 540
  // - 30 = 510.
  EXPECT_EQ(w.in.safeArea(), (eng::Rect{{10, 40}, {1150, 510}}));
  // The pointer is measured on the new size.
  w.mouse(SDL_MOUSEMOTION, 1170, 0);
  w.poll();
  // The top edge in SDL terms, y = 0, is now 540 from the bottom and not 960.
  EXPECT_EQ(w.in.mousePosition(), Vec2(1170, 540));
}

TEST(SdlBackend, QuitAndCloseEndTheRun) {
  Window w;
  ASSERT_TRUE(w.backend);
  SDL_Event q{};
  q.type = SDL_QUIT;
  w.push(q);
  w.poll();
  EXPECT_TRUE(w.ev.quit);
  w.poll();
  // The request is reported by one poll only, so a loop must act on it then.
  EXPECT_FALSE(w.ev.quit);
  w.window(SDL_WINDOWEVENT_CLOSE);
  w.poll();
  EXPECT_TRUE(w.ev.quit);
}

// The loop on the real backend: the events that pause and resume a game.
class PauseProbe : public eng::Component {
 public:
  // Holds every call in order, so a pause sent twice would show up as an extra entry.
  std::vector<bool> calls;
  void onApplicationPause(bool paused) override { calls.push_back(paused); }
};

// A scene with sound, a pause probe and a window, driven by the real loop. The run is declared
// last and so is destroyed first, before the backend and scene it was built on.
struct LoopRig {
  Window w;
  test::TestScene ts;
  eng::AudioSystem* audio;
  PauseProbe* probe;
  eng::SoundSource* music;
  // 44100 silent samples at a rate of 44100 last far longer than the few steps a test runs, so the
  // source can still be playing at the end.
  std::unique_ptr<eng::SoundClip> clip =
      std::make_unique<eng::SoundClip>(std::vector<float>(44100, 0.f), 44100);
  std::unique_ptr<eng::WindowRun> run;

  // The audio system and all objects are in place before the scene wakes, and the music starts
  // after that. The Null output means that no sound device is needed.
  LoopRig() {
    audio = &eng::AudioSystem::install(ts.scene, eng::AudioSystem::Output::Null);
    ts.scene.addSystem(std::make_unique<eng::LivePointer>());
    probe = &ts.make("Probe").addComponent<PauseProbe>();
    music = &ts.make("Music").addComponent<eng::SoundSource>();
    music->setClip(clip.get());
    ts.awake();
    music->play();
    eng::WindowRun::Settings s;
    // Each running step advances the clock by exactly this much, which lets the tests compare
    // times without depending on real time.
    s.fixedDt = 0.02f;
    run = std::make_unique<eng::WindowRun>(*w.backend, ts.scene, s);
  }
};

// One focus change must stop clock, sound and components together and start them together again.
TEST(SdlBackendLoop, FocusLostPausesClockSoundAndComponentsAndFocusGainedResumes) {
  LoopRig r;
  ASSERT_TRUE(r.w.backend);
  ASSERT_TRUE(r.run->step());
  const double t0 = r.ts.now();
  const float played = r.music->playPosition();
  r.w.window(SDL_WINDOWEVENT_FOCUS_LOST);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(r.run->step());
  EXPECT_TRUE(r.run->paused());
  // Compared exactly: five steps while paused must add nothing to the clock.
  EXPECT_EQ(r.ts.now(), t0);
  EXPECT_TRUE(r.audio->appPaused());
  EXPECT_EQ(r.music->playPosition(), played);  // the sound stands where it was
  // One call although five steps ran, so components hear of the change and not of each paused
  // frame.
  EXPECT_EQ(r.probe->calls, std::vector<bool>{true});
  r.w.window(SDL_WINDOWEVENT_FOCUS_GAINED);
  ASSERT_TRUE(r.run->step());
  EXPECT_FALSE(r.run->paused());
  EXPECT_FALSE(r.audio->appPaused());
  EXPECT_EQ(r.probe->calls, (std::vector<bool>{true, false}));
  // The first step after the pause adds one fixed step of 0.02 and does not catch up on the time
  // spent paused.
  EXPECT_NEAR(r.ts.now(), t0 + 0.02, 1e-9);
  EXPECT_TRUE(r.music->isPlaying());
}

// The first press pauses and the second resumes.
TEST(SdlBackendLoop, EscapeTogglesThePause) {
  LoopRig r;
  ASSERT_TRUE(r.w.backend);
  ASSERT_TRUE(r.run->step());
  const double t0 = r.ts.now();
  r.w.key(SDL_KEYDOWN, SDLK_ESCAPE);
  r.w.key(SDL_KEYUP, SDLK_ESCAPE);
  ASSERT_TRUE(r.run->step());
  // This second step has no key event and the pause must hold, so releasing Escape does not end
  // it.
  ASSERT_TRUE(r.run->step());
  EXPECT_TRUE(r.run->paused());
  EXPECT_EQ(r.ts.now(), t0);
  r.w.key(SDL_KEYDOWN, SDLK_ESCAPE);
  ASSERT_TRUE(r.run->step());
  EXPECT_FALSE(r.run->paused());
  EXPECT_GT(r.ts.now(), t0);
  EXPECT_EQ(r.probe->calls, (std::vector<bool>{true, false}));
}

// The loop's own input, not the one in the window helper, must show the new size after a single
// step.
TEST(SdlBackendLoop, ResizeReachesTheScenesInputAtTheNextFrame) {
  LoopRig r;
  ASSERT_TRUE(r.w.backend);
  ASSERT_TRUE(r.run->step());
  EXPECT_EQ(r.ts.scene.input().screenSize(), Vec2(540, 960));
  SDL_SetWindowSize(SDL_GetWindowFromID(r.w.backend->windowId()), 720, 720);
  ASSERT_TRUE(r.run->step());
  EXPECT_EQ(r.ts.scene.input().screenSize(), Vec2(720, 720));
}

}  // namespace
