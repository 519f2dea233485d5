#include "engine/web/BrowserMain.h"

#include <emscripten/emscripten.h>

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "engine/app/RunSetup.h"
#include "engine/app/WindowRun.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/load/EngineComponents.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiTree.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/web/BrowserBackend.h"
#include "engine/web/BrowserPrefs.h"
#include "engine/web/UrlPolicy.h"

// clang-format off
// The page shows why the game could not start (it has no other way to say so).
EM_JS(void, cashlap_page_failed, (const char* message), {
  var text = UTF8ToString(message);
  if (typeof window.cashlapFailed === 'function') window.cashlapFailed(text);
});

// The first frame is up and the game answers input: the page notes the moment.
EM_JS(void, cashlap_page_interactive, (), {
  window.cashlapInteractiveAt = performance.now();
  console.log('cashlap: interactive ' + Math.round(window.cashlapInteractiveAt) +
              ' ms after the page began loading');
  if (typeof window.cashlapInteractive === 'function') window.cashlapInteractive();
});

EM_JS(int, cashlap_open_tab, (const char* url), {
  return window.open(UTF8ToString(url), '_blank', 'noopener') ? 1 : 0;
});
// clang-format on

namespace eng {

namespace {

constexpr const char* kCanvas = "#canvas";
constexpr const char* kPrefsKey = "cashlap.prefs";
constexpr const char* kPrefsPath = "/prefs/prefs.json";

// Everything of the running game; lives as long as the page. The scene goes before the backend
// (its renderer uses the backend's context).
struct BrowserApp {
  Platform platform;
  std::unique_ptr<BrowserBackend> backend;
  std::unique_ptr<Scene> scene;
  std::unique_ptr<WindowRun> loop;
  GameHooks hooks;
  bool interactive = false;
  bool over = false;

  ~BrowserApp() {
    loop.reset();
    scene.reset();
  }

  // Milliseconds the last frames took to run and draw (not the wait for the display).
  static constexpr int kTimedFrames = 120;
  double frameMs[kTimedFrames] = {};
  int timed = 0;

  double meanFrameMs() const {
    const int n = timed < kTimedFrames ? timed : kTimedFrames;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) sum += frameMs[i];
    return n > 0 ? sum / n : 0.0;
  }

  void step() {
    if (over) return;
    const double t0 = emscripten_get_now();
    const bool go = loop->step();
    if (!loop->paused()) frameMs[timed++ % kTimedFrames] = emscripten_get_now() - t0;
    scene->trace().flush();
    if (!interactive && loop->frames() > 0) {
      interactive = true;
      cashlap_page_interactive();
    }
    if (!go) {
      over = true;
      scene->trace().event("end", {{"frames", static_cast<long long>(loop->frames())}});
      scene->trace().flush();
      emscripten_cancel_main_loop();
    }
  }
};

BrowserApp* app = nullptr;

void frame(void*) {
  app->step();
}

int fail(int code, const std::string& message) {
  log::error("%s", message.c_str());
  cashlap_page_failed(message.c_str());
  return code;
}

// The centre of a UI object's rectangle, as UiTree places it on the current screen.
struct FindRect : UiTree::Visitor {
  GameObject* target = nullptr;
  bool found = false;
  Rect rect;
  bool visit(GameObject& obj, const Rect& r, float) override {
    if (&obj == target) {
      found = true;
      rect = r;
    }
    return !found;
  }
};

}  // namespace

int runBrowserMain(int argc, const char* const* argv, const GameHooks& hooks) {
  auto parsed = parseOptions(argc, argv, hooks.extraFlags, hooks.extraValueOptions);
  if (!parsed) return fail(kExitUsage, hooks.programName + ": " + parsed.error().message);
  Options& o = *parsed;
  if (o.verbose) log::setLevel(log::Level::Info);
  if (hooks.checkOptions) {
    if (auto ok = hooks.checkOptions(o); !ok)
      return fail(kExitUsage, hooks.programName + ": " + ok.error().message);
  }
  if (!o.trace.empty() && o.trace != "-")
    return fail(kExitUsage, hooks.programName + ": in a page the trace goes to the console only");

  registerEngineComponents();
  if (hooks.registerComponents) hooks.registerComponents();

  static BrowserApp state;
  app = &state;
  app->hooks = hooks;
  app->platform.setPrefs(openBrowserPrefs(kPrefsKey, kPrefsPath));
  app->backend = std::make_unique<BrowserBackend>(kCanvas);
  if (!app->backend->createContext())
    return fail(kExitFailure, "This browser cannot show the game: it offers no WebGL2.");

  RunSetup setup;
  if (hooks.makeRenderer) {
    auto made = hooks.makeRenderer(*app->backend);
    if (!made) return fail(kExitFailure, "renderer: " + made.error().message);
    setup.renderer = std::move(*made);
  } else {
    log::warn("this build has no renderer: nothing is drawn");
  }
  setup.scenePath = o.scene.empty() ? hooks.bundledScene : o.scene;
  setup.seed = o.seed;
  setup.traceDt = o.dtGiven ? o.dt : 0.f;
  setup.platform = &app->platform;
  setup.backend = app->backend.get();
  setup.window = true;
  setup.audio = AudioSystem::Output::Device;
  setup.actionPoint = hooks.actionPoint;
  setup.trace = [&o](Scene& s) {
    if (o.trace == "-") s.trace().toFile(stdout, false);
  };
  setup.prepare = [&o, &hooks](Scene& s) {
    app->platform.setUrlOpener([&s](std::string_view url) {
      if (!browserMayOpen(url)) return false;
      s.trace().event("url", {{"url", url}});
      return cashlap_open_tab(std::string(url).c_str()) != 0;
    });
    if (hooks.prepare) hooks.prepare(s, o);
  };
  setup.afterLoad = [&o, &hooks](Scene& s) {
    if (hooks.afterLoad) hooks.afterLoad(s, o);
  };
  auto loaded = setUpRun(std::move(setup));
  if (!loaded) return fail(kExitContent, loaded.error().message);
  app->scene = std::move(*loaded);

  WindowRun::Settings settings;
  if (o.dtGiven) settings.fixedDt = o.dt;
  settings.frames = o.frames;
  settings.seconds = o.seconds;
  settings.afterFrame = hooks.afterFrame;
  app->loop = std::make_unique<WindowRun>(*app->backend, *app->scene, std::move(settings));
  // A hidden page gets no frames: its pause is taken inside the event that hid it.
  app->backend->setWakeHook([] {
    if (app->backend->active()) app->loop->restartFrameTime();
    app->step();
  });
  emscripten_set_main_loop_arg(frame, nullptr, 0, 0);
  return kExitOk;
}

}  // namespace eng

// The mean time of the last frames in milliseconds: running the scene and drawing it.
extern "C" EMSCRIPTEN_KEEPALIVE double cashlap_frame_ms() {
  return eng::app ? eng::app->meanFrameMs() : 0.0;
}

// Where the page shows an object, for scripts that drive the page as a player would: the
// centre of a UI object's rectangle, or of the game's main control for "action"; "x,y" in CSS
// pixels from the canvas' top-left, or "" when it is not on screen.
extern "C" EMSCRIPTEN_KEEPALIVE const char* cashlap_point_of(const char* path) {
  static char out[64];
  out[0] = '\0';
  using namespace eng;
  if (!app || !app->scene) return out;
  Scene& s = *app->scene;
  std::optional<Vec2> px;
  if (std::string_view(path) == "action") {
    if (app->hooks.actionPoint) px = app->hooks.actionPoint(s);
  } else if (GameObject* obj = s.find(path)) {
    FindRect f;
    f.target = obj;
    UiTree::walk(s, f);
    if (f.found) px = f.rect.center();
  }
  if (!px) return out;
  const Vec2 css = app->backend->pointer().toCss(*px);
  std::snprintf(out, sizeof out, "%.1f,%.1f", static_cast<double>(css.x),
                static_cast<double>(css.y));
  return out;
}
