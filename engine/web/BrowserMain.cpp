#include "engine/web/BrowserMain.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/load/EngineComponents.h"
#include "engine/load/SceneLoader.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Scene.h"
#include "engine/web/BrowserBackend.h"
#include "engine/web/BrowserPrefs.h"

// clang-format off
// The page shows why the game could not start (it has no other way to say so).
EM_JS(void, cashlap_page_failed, (const char* message), {
  var text = UTF8ToString(message);
  if (typeof window.cashlapFailed === 'function') window.cashlapFailed(text);
});

// The game answers input from here on: the page notes the moment for its measurements.
EM_JS(void, cashlap_page_interactive, (), {
  window.cashlapInteractiveAt = performance.now();
  console.log('cashlap: interactive ' + Math.round(window.cashlapInteractiveAt) + ' ms after the page began loading');
  if (typeof window.cashlapInteractive === 'function') window.cashlapInteractive();
});

EM_JS(int, cashlap_open_tab, (const char* url), {
  return window.open(UTF8ToString(url), '_blank', 'noopener') ? 1 : 0;
});
// clang-format on

namespace eng {

namespace {

constexpr const char* kCanvas = "#canvas";
// The longest frame: after a hitch the game slows down rather than jumping ahead.
constexpr double kMaxFrameTime = 0.1;
constexpr const char* kPrefsKey = "cashlap.prefs";
constexpr const char* kPrefsPath = "/prefs/prefs.json";

// Only pages and the phone stores' own schemes leave the game; a script URL never does.
bool openableInBrowser(std::string_view url) {
  for (std::string_view scheme : {"https://", "http://", "market://", "itms-apps://"})
    if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme) return true;
  return false;
}

// Everything of the running game; lives as long as the page.
struct BrowserApp {
  Platform platform;
  std::unique_ptr<BrowserBackend> backend;
  std::unique_ptr<Scene> scene;
  AudioSystem* audio = nullptr;
  std::function<bool(Scene&)> afterFrame;
  float fixedDt = 0.f;  // 0: real time
  double last = 0.0;
  bool userPaused = false;
  bool paused = false;
  bool interactive = false;
  bool stopped = false;

  void applyPause(std::string_view why) {
    const bool want = userPaused || !backend->active();
    if (want == paused) return;
    paused = want;
    scene->applicationPause(want);
    scene->trace().event("pause", {{"paused", want}, {"why", why}});
    scene->trace().flush();
  }

  void step() {
    if (stopped) return;
    AppEvents events;
    backend->poll(scene->input(), events);
    if (events.togglePause) userPaused = !userPaused;
    applyPause(events.togglePause ? "key" : "page");
    const double now = emscripten_get_now() / 1000.0;
    if (paused) {
      last = now;  // time spent paused is not game time
      return;
    }
    const float dt =
        fixedDt > 0.f ? fixedDt : static_cast<float>(std::clamp(now - last, 0.0, kMaxFrameTime));
    last = now;
    scene->frame(dt);
    if (afterFrame && !afterFrame(*scene)) {
      stopped = true;
      scene->trace().event("end",
                           {{"frames", static_cast<long long>(scene->clock().frameCount())}});
      emscripten_cancel_main_loop();
    }
    scene->trace().flush();
    backend->present();
    if (!interactive) {
      interactive = true;
      cashlap_page_interactive();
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

}  // namespace

int runBrowserMain(int argc, const char* const* argv, const GameHooks& hooks) {
  auto parsed = parseOptions(argc, argv, hooks.extraFlags);
  if (!parsed) return fail(kExitUsage, hooks.programName + ": " + parsed.error().message);
  Options& o = *parsed;
  if (o.verbose) log::setLevel(log::Level::Info);
  if (!o.trace.empty() && o.trace != "-")
    return fail(kExitUsage, hooks.programName + ": in a page the trace goes to the console only");
  bool fixedDt = false;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--dt") == 0) fixedDt = true;

  registerEngineComponents();
  if (hooks.registerComponents) hooks.registerComponents();

  static BrowserApp state;
  app = &state;
  app->platform.setPrefs(openBrowserPrefs(kPrefsKey, kPrefsPath));
  app->backend = std::make_unique<BrowserBackend>(kCanvas);
  if (!app->backend->createContext())
    return fail(kExitFailure, "This browser cannot show the game: it offers no WebGL2.");
  app->fixedDt = fixedDt ? o.dt : 0.f;
  app->afterFrame = hooks.afterFrame;

  const std::string scenePath = o.scene.empty() ? hooks.bundledScene : o.scene;
  SceneSetup setup;
  setup.seed = o.seed;
  setup.prepare = [&](Scene& s) {
    if (o.trace == "-") s.trace().toFile(stdout, false);
    s.trace().event(
        "run",
        {{"scene", scenePath}, {"seed", static_cast<long long>(o.seed)}, {"dt", app->fixedDt}});
    s.setPlatform(&app->platform);
    app->platform.setUrlOpener([&s](std::string_view url) {
      if (!openableInBrowser(url)) return false;
      s.trace().event("url", {{"url", url}});
      return cashlap_open_tab(std::string(url).c_str()) != 0;
    });
    BrowserBackend& b = *app->backend;
    AppEvents none;
    b.poll(s.input(), none);
    app->audio = &AudioSystem::install(s, AudioSystem::Output::Device);
    s.system<PhysicsWorld>();
  };
  auto loaded = loadSceneFile(scenePath, setup);
  if (!loaded) return fail(kExitContent, loaded.error().message);
  app->scene = std::move(*loaded);
  if (hooks.afterLoad) hooks.afterLoad(*app->scene, o);

  // A hidden page gets no frames: its pause is taken inside the event that hid it.
  app->backend->setWakeHook([] { app->step(); });
  app->last = emscripten_get_now() / 1000.0;
  emscripten_set_main_loop_arg(frame, nullptr, 0, 0);
  return kExitOk;
}

}  // namespace eng
