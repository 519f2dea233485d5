// The window loop on a scripted backend and a hand-turned clock: frame times, pause and resume,
// redraws while paused, limits and screenshots.
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/app/AppBackend.h"
#include "engine/app/LivePointer.h"
#include "engine/app/WindowRun.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Component.h"
#include "tests/support/TestScene.h"

namespace {

namespace fs = std::filesystem;

/// Hands out one scripted AppEvents per poll (then quiet ones) and counts presents.
class ScriptedBackend final : public eng::AppBackend {
 public:
  std::deque<eng::AppEvents> queue;
  eng::Vec2 screen{540.f, 960.f};
  int presents = 0;

  void poll(eng::Input& in, eng::AppEvents& events) override {
    in.setScreenSize(screen);
    events = eng::AppEvents{};
    if (!queue.empty()) {
      events = queue.front();
      queue.pop_front();
    }
  }
  void present() override { ++presents; }
  eng::Vec2 drawableSize() const override { return screen; }
  eng::GlProcLoader glLoader() const override { return nullptr; }
  bool glEs() const override { return false; }
};

/// A picture of w x h whose red channel is the number of the frame drawn last.
class CountingRenderer final : public eng::Renderer {
 public:
  int draws = 0;
  bool canRead = true;
  std::uint64_t lastFrame = 0;
  void renderPhase(eng::Scene& s) override {
    ++draws;
    lastFrame = s.clock().frameCount();
  }
  eng::RenderStats stats() const override { return {}; }
  bool readPixels(std::vector<std::uint8_t>& rgba, int& w, int& h) override {
    if (!canRead) return false;
    w = 4;
    h = 2;
    // 4 x 2 pixels of 4 bytes make 32 bytes, all 255 at first. The loop then overwrites bytes 0,
    // 4, 8 and so on, so red holds the frame number modulo 256 and alpha stays 255.
    rgba.assign(static_cast<std::size_t>(w * h * 4), 255);
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = static_cast<std::uint8_t>(lastFrame);
    return true;
  }
};

class PauseProbe : public eng::Component {
 public:
  std::vector<bool> calls;
  void onApplicationPause(bool paused) override { calls.push_back(paused); }
};

eng::AppEvents focus(bool focused) {
  eng::AppEvents e;
  e.focusChanged = true;
  e.focused = focused;
  return e;
}
eng::AppEvents escape() {
  eng::AppEvents e;
  e.togglePause = true;
  return e;
}

// The run reads `now` through a pointer to this Rig, so the Rig must stay in place and outlive the
// run. The tests declare the Rig first, and locals are destroyed in reverse order.
struct Rig {
  test::TestScene ts;
  ScriptedBackend backend;
  CountingRenderer* renderer;
  eng::AudioSystem* audio;
  PauseProbe* probe;
  double now = 100.0;  // the hand-turned clock, seconds

  // The scene owns the systems and the probe; the pointers kept here are borrowed and last as long
  // as `ts`. Everything is added before awake(), so that it is part of the scene when that wakes.
  Rig() {
    audio = &eng::AudioSystem::install(ts.scene, eng::AudioSystem::Output::Null);
    ts.scene.addSystem(std::make_unique<eng::LivePointer>());
    renderer = &ts.scene.addSystem(std::make_unique<CountingRenderer>());
    probe = &ts.make("Probe").addComponent<PauseProbe>();
    ts.awake();
  }
  std::unique_ptr<eng::WindowRun> run(eng::WindowRun::Settings s = {}) {
    auto r = std::make_unique<eng::WindowRun>(backend, ts.scene, std::move(s));
    r->setTimeSource([this] { return now; });
    return r;
  }
};

TEST(WindowRun, RealTimeFramesAreCappedAtTheEnginesFrameTimeCap) {
  struct Case {
    double elapsed;
    float dt;
  };
  for (const Case c : {Case{0.016, 0.016f}, Case{0.1, 0.1f}, Case{0.35, 0.1f}, Case{4.0, 0.1f}}) {
    SCOPED_TRACE(c.elapsed);
    Rig r;
    auto run = r.run();
    // The clock moves after the run is made and before its first step, so this span is the first
    // frame's time: 0.35 s and 4 s are cut to 0.1 s, while 0.1 s passes whole.
    r.now += c.elapsed;
    ASSERT_TRUE(run->step());
    EXPECT_NEAR(r.ts.scene.clock().deltaTime(), c.dt, 1e-6);
    EXPECT_EQ(r.backend.presents, 1);
  }
}

TEST(WindowRun, FocusLossStopsTheClockPausesSoundAndTellsComponentsUntilFocusReturns) {
  Rig r;
  auto run = r.run();
  r.now += 0.02;
  run->step();
  const double t0 = r.ts.now();
  r.backend.queue = {focus(false), {}, {}, focus(true)};
  for (int i = 0; i < 3; ++i) {
    r.now += 5.0;  // long away
    ASSERT_TRUE(run->step());
    EXPECT_TRUE(run->paused());
    EXPECT_TRUE(r.audio->appPaused());
    EXPECT_EQ(r.ts.now(), t0);
  }
  EXPECT_EQ(r.probe->calls, std::vector<bool>{true});
  EXPECT_EQ(r.renderer->draws, 4);  // one frame, then a redraw on every paused step
  EXPECT_EQ(r.backend.presents, 4);
  // Redraws while paused are not frames: four draws and four presents, yet one frame counted.
  EXPECT_EQ(run->frames(), 1u);
  r.now += 0.02;
  ASSERT_TRUE(run->step());
  EXPECT_FALSE(run->paused());
  EXPECT_FALSE(r.audio->appPaused());
  EXPECT_EQ(r.probe->calls, (std::vector<bool>{true, false}));
  // The time away is not game time: the frame after the return is the 20 ms since the last step.
  EXPECT_NEAR(r.ts.now() - t0, 0.02, 1e-6);
}

// A hidden web page gets no steps while it is away: the one step at the pause, the next at the
// return. The time between is not game time, not even the one capped frame it would make.
TEST(WindowRun, ReturnWithoutStepsWhileAwayAddsNoGameTime) {
  Rig r;
  auto run = r.run();
  r.now += 0.02;
  run->step();
  r.backend.queue = {focus(false), focus(true)};
  r.now += 0.02;
  ASSERT_TRUE(run->step());
  ASSERT_TRUE(run->paused());
  const double t0 = r.ts.now();
  r.now += 30.0;
  // Moves the start of frame timing to the current clock, so the step that resumes measures 0 s.
  // The call has to follow the 30 s jump and come before the step.
  run->restartFrameTime();
  ASSERT_TRUE(run->step());
  EXPECT_FALSE(run->paused());
  EXPECT_EQ(r.ts.now(), t0);
  r.now += 0.016;
  ASSERT_TRUE(run->step());
  EXPECT_NEAR(r.ts.now() - t0, 0.016, 1e-6);
}

// Escape and focus are separate reasons to pause, and the run stays paused while either holds. In
// the second case escape sets one, the focus loss adds the other, the focus return clears its own,
// and the last escape resumes. Components hear changes of the combined state, so those four events
// give one true and one false.
TEST(WindowRun, EscapeTogglesThePauseAndOutlastsAFocusChange) {
  struct Case {
    const char* name;
    std::vector<eng::AppEvents> events;
    std::vector<bool> pausedAfterEach;
    std::vector<bool> delivered;
  };
  const Case cases[] = {
      {"escape twice", {escape(), escape()}, {true, false}, {true, false}},
      {"escape, then focus lost and back: still paused",
       {escape(), focus(false), focus(true), escape()},
       {true, true, true, false},
       {true, false}},
      {"focus lost, escape, focus back: paused by escape",
       {focus(false), escape(), focus(true), escape()},
       {true, true, true, false},
       {true, false}},
      {"focus lost twice in a row: one pause",
       {focus(false), focus(false), focus(true)},
       {true, true, false},
       {true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig r;
    auto run = r.run();
    for (std::size_t i = 0; i < c.events.size(); ++i) {
      r.backend.queue.push_back(c.events[i]);
      r.now += 0.02;
      ASSERT_TRUE(run->step());
      EXPECT_EQ(run->paused(), c.pausedAfterEach[i]) << "after event " << i;
    }
    EXPECT_EQ(r.probe->calls, c.delivered);
  }
}

TEST(WindowRun, StopsOnQuitAndAtTheFramesOrSecondsAsked) {
  {
    Rig r;
    auto run = r.run();
    eng::AppEvents quit;
    quit.quit = true;
    r.backend.queue = {{}, quit};
    EXPECT_TRUE(run->step());
    // The quit poll ends this step before a frame runs, so the count below stays at 1.
    EXPECT_FALSE(run->step());
    EXPECT_EQ(run->frames(), 1u);
  }
  {
    Rig r;
    eng::WindowRun::Settings s;
    s.frames = 3;
    auto run = r.run(s);
    // Starts at 1 because the loop does not count the call that returns false, and that call still
    // runs the last frame: two true steps and the final false one make 3.
    int steps = 1;
    while (run->step()) ++steps;
    EXPECT_EQ(steps, 3);
  }
  {
    Rig r;
    eng::WindowRun::Settings s;
    // 0.25 has an exact binary form, so four frames add up to exactly 1.0 s. The hand-turned clock
    // stands still here; the fixed step alone moves game time.
    s.fixedDt = 0.25f;
    s.seconds = 1.0;
    auto run = r.run(s);
    int steps = 1;
    while (run->step()) ++steps;
    EXPECT_EQ(steps, 4);
    EXPECT_DOUBLE_EQ(r.ts.now(), 1.0);
  }
}

struct Png {
  int w = 0, h = 0;
  std::vector<std::uint8_t> rgba;
};
Png readPng(const fs::path& p) {
  Png png;
  int n = 0;
  // Asks for four channels whatever the file holds; the file's own count goes to `n`, which is not
  // used. A failed load gives null and leaves `rgba` empty.
  unsigned char* data = stbi_load(p.c_str(), &png.w, &png.h, &n, 4);
  if (data) {
    png.rgba.assign(data, data + png.w * png.h * 4);
    stbi_image_free(data);
  }
  return png;
}

TEST(WindowRun, ScreenshotIsTheFrameAtTheGameTimeAskedAndEndsTheRun) {
  const fs::path dir = fs::temp_directory_path() / ("cashlap-shot-" + std::to_string(getpid()));
  fs::create_directories(dir);
  struct Case {
    double at;
    std::uint64_t frame;  // with 0.1 s a frame
  };
  // After frame n the game time is n times 0.1 s. Time 0.0 is met by the first frame, 0.5 by frame
  // 5, and 0.55 lies between frames 5 and 6, so the later one is taken.
  for (const Case c : {Case{0.0, 1}, Case{0.5, 5}, Case{0.55, 6}}) {
    SCOPED_TRACE(c.at);
    Rig r;
    eng::WindowRun::Settings s;
    s.fixedDt = 0.1f;
    s.screenshot = (dir / "shot.png").string();
    s.screenshotAt = c.at;
    auto run = r.run(s);
    std::uint64_t steps = 1;
    while (run->step()) ++steps;
    EXPECT_EQ(steps, c.frame);
    EXPECT_TRUE(run->screenshotTaken());
    EXPECT_TRUE(run->error().empty()) << run->error();
    const Png png = readPng(dir / "shot.png");
    ASSERT_EQ(png.w, 4);
    ASSERT_EQ(png.h, 2);
    // Red carries the number of the frame drawn, which ties the file to that very frame and not
    // just to the step count.
    EXPECT_EQ(png.rgba[0], c.frame);
    EXPECT_EQ(png.rgba[3], 255);
  }
  // Nothing to read: the run stops with a reason, and the file there is left as it was.
  std::ofstream(dir / "keep.png") << "old";
  Rig r;
  r.renderer->canRead = false;
  eng::WindowRun::Settings s;
  s.fixedDt = 0.1f;
  s.screenshot = (dir / "keep.png").string();
  auto run = r.run(s);
  // No screenshotAt is set, and the picture is already due at the first step; the failed read ends
  // the run there.
  EXPECT_FALSE(run->step());
  EXPECT_FALSE(run->screenshotTaken());
  EXPECT_NE(run->error().find("keep.png"), std::string::npos) << run->error();
  std::ifstream in(dir / "keep.png");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "old");
  fs::remove_all(dir);
}

}  // namespace

namespace {

/// Writes a game event of its own in every frame.
class TickProbe : public eng::Component {
 public:
  // Updates run in frames and not in paused redraws, so a tick in the trace marks one frame.
  void update() override { scene().trace().event("tick"); }
};

TEST(WindowRun, APauseChangeIsTracedBeforeTheFrameThatFollowsIt) {
  Rig r;
  r.ts.scene.trace().toMemory(true);
  r.ts.make("Ticker").addComponent<TickProbe>();
  auto run = r.run();
  // Step by step this gives: tick; pause; resume and tick; pause; resume and tick. The resume line
  // has to come before the tick of the same step.
  for (const eng::AppEvents& e :
       {eng::AppEvents{}, focus(false), focus(true), escape(), escape()}) {
    r.backend.queue.push_back(e);
    r.now += 0.02;
    ASSERT_TRUE(run->step());
  }
  std::vector<std::string> seen;
  for (const std::string& l : r.ts.scene.trace().lines()) {
    if (l.find("\"ev\":\"tick\"") != std::string::npos) seen.push_back("tick");
    if (l.find("\"ev\":\"pause\",\"paused\":true") != std::string::npos) seen.push_back("pause");
    if (l.find("\"ev\":\"pause\",\"paused\":false") != std::string::npos) seen.push_back("resume");
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"tick", "pause", "resume", "tick", "pause", "resume",
                                            "tick"}));
}

TEST(WindowRun, AStopRequestEndsTheRunBeforeTheNextFrame) {
  Rig r;
  int asked = 0;
  eng::WindowRun::Settings s;
  // Counts its own calls: the first two answers are false, the third is true. Getting two frames
  // before the stop also shows that it is asked once per step. `asked` is held by reference and
  // declared before the run, so it outlives it.
  s.stopRequested = [&] { return ++asked > 2; };
  auto run = r.run(std::move(s));
  r.now += 0.02;
  EXPECT_TRUE(run->step());
  r.now += 0.02;
  EXPECT_TRUE(run->step());
  r.now += 0.02;
  EXPECT_FALSE(run->step());
  EXPECT_EQ(run->frames(), 2u);
  EXPECT_EQ(r.ts.scene.clock().frameCount(), 2u);
  EXPECT_TRUE(run->error().empty());
}

}  // namespace
