#include "engine/web/BrowserMain.h"

#include <emscripten/emscripten.h>

#include <cstdint>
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
#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/web/BrowserBackend.h"
#include "engine/web/BrowserPrefs.h"
#include "engine/web/RenderScale.h"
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

// The screen stays on while the game runs in view: a wake lock held while `on`, let go
// otherwise. The browser drops a held lock by itself when the page is hidden; asking again on
// return gets a new one. window.cashlapWakeLock says where it stands ("held", "released",
// "refused" or "unsupported").
EM_JS(void, cashlap_wake_lock, (int on), {
  var w = window.cashlapWake || (window.cashlapWake = { want: false, lock: null, asking: false });
  w.want = !!on;
  if (!navigator.wakeLock) { window.cashlapWakeLock = 'unsupported'; return; }
  if (!w.want) {
    if (w.lock) { var l = w.lock; w.lock = null; l.release().catch(function () {}); }
    window.cashlapWakeLock = 'released';
    return;
  }
  if (w.lock || w.asking) return;
  w.asking = true;
  navigator.wakeLock.request('screen').then(function (lock) {
    w.asking = false;
    if (!w.want) { lock.release().catch(function () {}); return; }
    w.lock = lock;
    window.cashlapWakeLock = 'held';
    lock.addEventListener('release', function () {
      if (w.lock === lock) { w.lock = null; window.cashlapWakeLock = 'released'; }
    });
  }, function () {
    w.asking = false;
    window.cashlapWakeLock = 'refused';
  });
});

// A short buzz where the device has one (a crash in the game).
EM_JS(void, cashlap_vibrate, (int ms), {
  if (typeof navigator.vibrate === 'function') {
    try { navigator.vibrate(ms); } catch (e) {}
  }
});

// After a restore the context's extensions are off again: turn on those it had.
EM_JS(void, cashlap_reinit_extensions, (int handle), {
  var c = GL.contexts[handle];
  if (c) { c.initExtensionsDone = false; GL.initExtensions(c); }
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
  Renderer* renderer = nullptr;  // owned by the scene
  const bool* muted = nullptr;   // the game's mute switch, when it has one (owned by the scene)
  RenderScale scale;
  bool interactive = false;
  bool over = false;
  bool keepAwake = false;
  bool awake = false;  // whether the page asked for the wake lock last
  bool restorePending = false;
  double lastFrameAt = 0.0;
  double framePadMs = 0.0;  // a test's long frames (cashlap_set_frame_padding)
  double pretendMs = 0.0;   // a test's frame times for the scale (cashlap_pretend_frame_ms)
  std::uint64_t crashes = 0;

  ~BrowserApp() {
    loop.reset();
    scene.reset();
  }

  static constexpr int kCrashBuzzMs = 40;
  void afterFrame(double startedAt);
  void updateWakeLock();
  bool restore();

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
    // A lost context shows nothing: the game stands still until it is back.
    if (backend->contextLost()) return;
    if (restorePending && !restore()) return;
    const double t0 = emscripten_get_now();
    const bool go = loop->step();
    if (framePadMs > 0.0)
      while (emscripten_get_now() - t0 < framePadMs) {
      }
    if (!loop->paused()) frameMs[timed++ % kTimedFrames] = emscripten_get_now() - t0;
    scene->trace().flush();
    if (!interactive && loop->frames() > 0) {
      interactive = true;
      cashlap_page_interactive();
    }
    afterFrame(t0);
    if (!go) {
      over = true;
      cashlap_wake_lock(0);
      scene->trace().event("end", {{"frames", static_cast<long long>(loop->frames())}});
      scene->trace().flush();
      emscripten_cancel_main_loop();
    }
  }
};

BrowserApp* app = nullptr;

int fail(int code, const std::string& message);

// Frame by frame: the drawable's scale, the wake lock, a buzz on a crash.
void BrowserApp::afterFrame(double startedAt) {
  const bool paused = loop->paused();
  if (paused || !backend->active()) {
    scale.restart();
  } else if (lastFrameAt > 0.0 &&
             scale.frame(pretendMs > 0.0 ? pretendMs : startedAt - lastFrameAt)) {
    backend->setRenderScale(scale.scale());
    scene->trace().event("render_scale", {{"scale", scale.scale()}});
  }
  lastFrameAt = paused || !backend->active() ? 0.0 : startedAt;
  updateWakeLock();
  const std::uint64_t n = scene->trace().count("crash");
  if (n > crashes && !(muted && *muted)) cashlap_vibrate(kCrashBuzzMs);
  crashes = n;
}

void BrowserApp::updateWakeLock() {
  const bool paused = loop && loop->paused();
  const bool want = keepAwake && backend->active() && !paused && !backend->contextLost();
  if (want == awake) return;
  awake = want;
  cashlap_wake_lock(want ? 1 : 0);
}

bool BrowserApp::restore() {
  restorePending = false;
  cashlap_reinit_extensions(backend->contextHandle());
  const bool ok = !renderer || renderer->contextRestored();
  scene->trace().event("context", {{"lost", false}, {"rebuilt", ok}});
  scene->trace().flush();
  if (!ok) {
    over = true;
    fail(kExitFailure, "The game cannot draw again after the screen was reset: reload the page.");
    emscripten_cancel_main_loop();
    return false;
  }
  loop->restartFrameTime();
  scale.restart();
  lastFrameAt = 0.0;
  return true;
}

// The game's mute switch: a component's flag field named "mute" (the audio manager's).
struct FindMute : DescribeAdapter {
  const bool* flag = nullptr;
  void field(std::string_view name, bool& v) override {
    if (!flag && name == "mute") flag = &v;
  }
  using DescribeAdapter::field;
};

const bool* findMuteSwitch(Scene& s) {
  FindMute f;
  for (Component* c : s.components()) {
    if (f.flag) break;
    f.setSelf(c);
    c->describe(f);
  }
  return f.flag;
}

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
  app->renderer = setup.renderer.get();  // the null renderer otherwise, which has no GPU names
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
    app->updateWakeLock();
  });
  app->muted = findMuteSwitch(*app->scene);
  app->platform.setScreenSaverHook([](bool keepAwake) {
    app->keepAwake = keepAwake;
    app->updateWakeLock();
  });
  // The browser may take the context back at any time (and give a new one later): the GPU
  // names go at once, the resources are made again at the first frame after the restore.
  app->backend->setContextHook([](bool lost) {
    if (!lost) {
      app->restorePending = true;  // traced once the resources are made again
      return;
    }
    if (app->renderer) app->renderer->contextLost();
    app->restorePending = false;
    app->updateWakeLock();
    app->scene->trace().event("context", {{"lost", true}});
    app->scene->trace().flush();
  });
  emscripten_set_main_loop_arg(frame, nullptr, 0, 0);
  return kExitOk;
}

}  // namespace eng

// The mean time of the last frames in milliseconds: running the scene and drawing it.
extern "C" EMSCRIPTEN_KEEPALIVE double cashlap_frame_ms() {
  return eng::app ? eng::app->meanFrameMs() : 0.0;
}

// Makes every later frame take at least `ms` milliseconds (0: as long as it needs), to try the
// drawable's scale on a fast machine.
extern "C" EMSCRIPTEN_KEEPALIVE void cashlap_set_frame_padding(double ms) {
  if (eng::app) eng::app->framePadMs = ms > 0.0 && ms < 1000.0 ? ms : 0.0;
}

// Makes the drawable's scale take every later frame as `ms` milliseconds long, whatever it took
// (0: as long as it took): a test's way to see the scale come back on a busy machine.
extern "C" EMSCRIPTEN_KEEPALIVE void cashlap_pretend_frame_ms(double ms) {
  if (eng::app) eng::app->pretendMs = ms > 0.0 && ms < 1000.0 ? ms : 0.0;
}

// Frames the game has run.
extern "C" EMSCRIPTEN_KEEPALIVE double cashlap_frames() {
  return eng::app && eng::app->loop ? static_cast<double>(eng::app->loop->frames()) : 0.0;
}

// The pixel ratio the drawable has now (the device's, capped and scaled).
extern "C" EMSCRIPTEN_KEEPALIVE double cashlap_drawable_ratio() {
  return eng::app && eng::app->backend ? eng::app->backend->drawableRatio() : 0.0;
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
