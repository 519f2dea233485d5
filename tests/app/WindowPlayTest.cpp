// The game in a window (offscreen), played through synthetic window-system events: the same
// program setup as cashlap's, run in-process so the test can act between frames.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/CashlapHooks.h"
#include "engine/app/Driver.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "game/flow/Root.h"
#include "game/hud/UiManager.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path tempDir() {
  static fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("cashlap-window-" + std::to_string(::getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

/// Runs cashlap's setup in a hidden window; `act(scene, frame)` runs after every frame.
struct WindowGame {
  std::vector<std::string> args;
  std::function<void(eng::Scene&, int)> act;
  eng::GameHooks hooks = app::cashlapHooks();

  int run(const std::string& name) {
    std::vector<std::string> argv{"cashlap", "--hidden",
                                  "--prefs", (tempDir() / (name + ".prefs")).string(),
                                  "--trace", (tempDir() / (name + ".jsonl")).string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<const char*> cargv;
    for (auto& a : argv) cargv.push_back(a.c_str());
    int frame = 0;
    hooks.afterFrame = [&](eng::Scene& s) {
      ++frame;
      if (act) act(s, frame);
      return true;
    };
    return eng::runMain(static_cast<int>(cargv.size()), cargv.data(), hooks);
  }
};

std::uint32_t windowId() {
  SDL_Window* w = SDL_GL_GetCurrentWindow();
  return w ? SDL_GetWindowID(w) : 0;
}

void push(SDL_Event e) {
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

/// The push button's point in window points (top-left origin; the offscreen window has as
/// many pixels as points).
eng::Vec2 buttonPoint(eng::Scene& s) {
  const auto p = app::pushButtonScreenPoint(s);
  EXPECT_TRUE(p.has_value());
  return p ? eng::Vec2(p->x, s.input().screenSize().y - p->y) : eng::Vec2(-1.f);
}

enum class Way { Mouse, Touch, Space, Enter };

void press(Way way, bool down, eng::Vec2 at, eng::Vec2 screen) {
  SDL_Event e{};
  switch (way) {
    case Way::Mouse:
      e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.windowID = windowId();
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = static_cast<int>(at.x);
      e.button.y = static_cast<int>(at.y);
      break;
    case Way::Touch:
      e.type = down ? SDL_FINGERDOWN : SDL_FINGERUP;
      e.tfinger.touchId = 1;
      e.tfinger.fingerId = 1;
      e.tfinger.x = at.x / screen.x;
      e.tfinger.y = at.y / screen.y;
      e.tfinger.windowID = windowId();
      break;
    case Way::Space:
    case Way::Enter:
      e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.windowID = windowId();
      e.key.keysym.sym = way == Way::Space ? SDLK_SPACE : SDLK_RETURN;
      break;
  }
  push(e);
}

TEST(WindowPlay, AMousePressATouchOrAHeldActionKeyOnThePushButtonSendsOneRunner) {
  struct Case {
    const char* name;
    Way way;
    bool onButton;  // keys always hold the button itself
    int sends;
  };
  for (const Case& c : {Case{"mouse", Way::Mouse, true, 1}, Case{"touch", Way::Touch, true, 1},
                        Case{"space", Way::Space, true, 1}, Case{"enter", Way::Enter, true, 1},
                        Case{"mouse beside the button", Way::Mouse, false, 0},
                        Case{"touch beside the button", Way::Touch, false, 0}}) {
    SCOPED_TRACE(c.name);
    WindowGame g;
    g.args = {"--dt", "0.02", "--frames", "40"};
    g.act = [&](eng::Scene& s, int frame) {
      if (frame == 1) game::Root::ins->ui->PlayButton();  // the level starts at once
      const eng::Vec2 at = c.onButton ? buttonPoint(s) : eng::Vec2(40.f, 40.f);
      // Held for twenty frames: still one runner.
      if (frame == 5) press(c.way, true, at, s.input().screenSize());
      if (frame == 25) press(c.way, false, at, s.input().screenSize());
    };
    ASSERT_EQ(g.run(std::string("press-") + std::to_string(static_cast<int>(c.way)) +
                    (c.onButton ? "on" : "off")),
              0);
    const std::string trace =
        slurp(tempDir() / (std::string("press-") + std::to_string(static_cast<int>(c.way)) +
                           (c.onButton ? "on" : "off") + ".jsonl"));
    EXPECT_EQ(count(trace, "\"ev\":\"send\""), c.sends);
  }
}

TEST(WindowPlay, AClickOnTheStartScreensPlayButtonLoadsTheLevelAndTheSlidOutButtonIsDeaf) {
  // The play button sits at (270, 540) of the 540x960 window. A click (or a tap) released after
  // frame 30 reaches the frame at 0.62 s: it hides the start screen and loads the level a
  // second later. The same click again at 3 s, when the button has slid off the screen, does
  // nothing.
  for (Way way : {Way::Mouse, Way::Touch}) {
    SCOPED_TRACE(way == Way::Mouse ? "mouse" : "touch");
    const std::string name = way == Way::Mouse ? "play-mouse" : "play-touch";
    WindowGame g;
    g.args = {"--dt", "0.02", "--seconds", "5"};
    g.act = [&](eng::Scene& s, int frame) {
      const eng::Vec2 play(270.f, 540.f);
      if (frame == 25 || frame == 150) press(way, true, play, s.input().screenSize());
      if (frame == 30 || frame == 155) press(way, false, play, s.input().screenSize());
    };
    ASSERT_EQ(g.run(name), 0);
    const std::string trace = slurp(tempDir() / (name + ".jsonl"));
    EXPECT_EQ(count(trace, "\"ev\":\"level\",\"op\":\"load\""), 1);
    EXPECT_EQ(count(trace, "\"name\":\"Click\""), 1);
    const auto load = trace.find("\"ev\":\"level\",\"op\":\"load\"");
    ASSERT_NE(load, std::string::npos);
    const auto line = trace.rfind("{\"t\":", load);
    EXPECT_EQ(trace.substr(line, 10), "{\"t\":1.62,") << trace.substr(line, 40);
  }
}

TEST(WindowPlay, LeavingTheWindowPausesTheGameAndComingBackReportsAnActivation) {
  // Focus goes after frame 30; another thread (the window system, as it were) gives it back a
  // fifth of a second later. No frame runs in between, the time away is not game time (the
  // frame after it is short, not the 0.1 s cap), and the return is one app activation in the
  // usage report.
  WindowGame g;
  g.args = {"--frames", "40"};  // real-time frames
  std::thread windowSystem;
  Clock::time_point lost{}, firstAfter{};
  std::size_t activationsBefore = 0, activationsAfter = 0;
  double timeBefore = 0, timeAfter = 0;
  g.act = [&](eng::Scene& s, int frame) {
    if (frame == 30) {
      activationsBefore = s.trace().count("usage");
      timeBefore = s.clock().time();
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.windowID = windowId();
      e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
      push(e);
      lost = Clock::now();
      e.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
      windowSystem = std::thread([e]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        SDL_PushEvent(&e);
      });
    }
    if (frame == 31) {
      firstAfter = Clock::now();
      activationsAfter = s.trace().count("usage");
      timeAfter = s.clock().time();
    }
  };
  ASSERT_EQ(g.run("focus"), 0);
  windowSystem.join();
  EXPECT_GE(firstAfter - lost, std::chrono::milliseconds(200));  // frame 31 waited for focus
  EXPECT_LT(timeAfter - timeBefore, 0.095);
  EXPECT_GE(activationsBefore, 1u);  // the report's own start-up activation
  EXPECT_EQ(activationsAfter, activationsBefore + 1);
}

TEST(WindowPlay, APointerScriptReplacesTheRealPointerInAWindow) {
  // The script taps the push button (270, 808 of 540x960) at 0.4 s; a real click on the button
  // at 0.2 s goes nowhere.
  const fs::path script = tempDir() / "tap.txt";
  std::ofstream(script) << "0.4 down 270 808\n0.5 up\n";
  WindowGame g;
  g.args = {"--dt", "0.02", "--seconds", "1", "--input", script.string(), "--no-bot"};
  g.hooks.bundledScene = CASHLAP_CONTENT_DIR "/scene.json";
  std::vector<double> sendsAt;
  g.act = [&](eng::Scene& s, int frame) {
    if (frame == 1) game::Root::ins->ui->PlayButton();
    if (frame == 10) press(Way::Mouse, true, buttonPoint(s), s.input().screenSize());
    if (frame == 15) press(Way::Mouse, false, buttonPoint(s), s.input().screenSize());
  };
  ASSERT_EQ(g.run("script"), 0);
  const std::string trace = slurp(tempDir() / "script.jsonl");
  EXPECT_EQ(count(trace, "\"ev\":\"send\""), 1);
  const auto at = trace.find("\"ev\":\"send\"");
  ASSERT_NE(at, std::string::npos);
  const auto line = trace.rfind("{\"t\":", at);
  EXPECT_EQ(trace.substr(line, 9), "{\"t\":0.4,") << trace.substr(line, 40);
}

/// Paints each frame in one colour that names its frame number, so the file says which frame
/// it holds.
class FrameColourRenderer final : public eng::Renderer {
 public:
  std::uint64_t frame = 0;
  eng::Vec2 screen{0.f};
  void renderPhase(eng::Scene& s) override {
    frame = s.clock().frameCount();
    screen = s.input().screenSize();
  }
  eng::RenderStats stats() const override { return {1, 2}; }
  bool readPixels(std::vector<std::uint8_t>& rgba, int& w, int& h) override {
    w = static_cast<int>(screen.x);
    h = static_cast<int>(screen.y);
    rgba.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 255);
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = static_cast<std::uint8_t>(frame);
    return true;
  }
};

TEST(WindowPlay, ScreenshotWritesTheFrameAtTheGameTimeAskedAtTheWindowsSize) {
  const fs::path shot = tempDir() / "shot.png";
  WindowGame g;
  g.hooks.makeRenderer = [](eng::AppBackend&) -> eng::Result<std::unique_ptr<eng::Renderer>> {
    return std::unique_ptr<eng::Renderer>(std::make_unique<FrameColourRenderer>());
  };
  g.args = {"--screen", "300x400", "--dt", "0.05", "--screenshot", shot.string(), "--at", "0.5"};
  ASSERT_EQ(g.run("shot"), 0);
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 4);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 400);
  EXPECT_EQ(px[0], 10);  // 0.5 s at 0.05 s a frame
  stbi_image_free(px);
  const std::string trace = slurp(tempDir() / "shot.jsonl");
  EXPECT_NE(trace.find("\"ev\":\"end\",\"frames\":10"), std::string::npos);
}

TEST(WindowPlay, ScreenshotWithoutARendererThatDrawsIsAUsageErrorBeforeAnythingRuns) {
  const fs::path shot = tempDir() / "none.png";
  WindowGame g;  // the null renderer only
  g.args = {"--screenshot", shot.string(), "--at", "1"};
  EXPECT_EQ(g.run("none"), 2);
  EXPECT_FALSE(fs::exists(shot));
  EXPECT_FALSE(fs::exists(tempDir() / "none.jsonl"));
}

}  // namespace
