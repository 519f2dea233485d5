#include "engine/app/Driver.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "engine/app/AppBackend.h"
#include "engine/app/LivePointer.h"
#include "engine/app/PointerScript.h"
#include "engine/app/Screenshot.h"
#include "engine/app/WindowRun.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/load/EngineComponents.h"
#include "engine/load/SceneLoader.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/render/UiInput.h"
#include "engine/scene/Scene.h"
#include "engine/scene/StateTrace.h"
#include "engine/window/SdlBackend.h"

namespace eng {

namespace {

constexpr double kDefaultSeconds = 120.0;
constexpr std::size_t kMaxInputBytes = 4u << 20;

Result<std::string> readSmallFile(const std::string& path, std::size_t limit) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{path + ": cannot be read"};
  std::string data;
  char buf[65536];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    data.append(buf, static_cast<std::size_t>(in.gcount()));
    if (data.size() > limit)
      return Error{path + ": file too large (limit " + std::to_string(limit) + " bytes)"};
  }
  return data;
}

Vec4 insetsOf(const Options& o) {
  return Vec4(o.safeInsets[0], o.safeInsets[1], o.safeInsets[2], o.safeInsets[3]);
}

/// What a window run adds to the scene.
struct WindowParts {
  AppBackend* backend = nullptr;
  std::unique_ptr<Renderer> renderer;
};

/// Everything of one run but its loop: the platform, the trace file, the pointer script and the
/// loaded scene. The scene goes first (it points at the platform and writes the trace).
struct Run {
  Platform platform;
  std::FILE* traceFile = nullptr;
  bool ownTrace = false;
  std::vector<PointerScript::Event> script;
  std::unique_ptr<Scene> scene;
  std::string scenePath;

  ~Run() {
    scene.reset();
    if (ownTrace && traceFile) std::fclose(traceFile);
  }

  /// Reads the pointer script; false (with one message) when it is bad.
  bool readScript(const Options& opts) {
    if (opts.input.empty()) return true;
    auto text = readSmallFile(opts.input, kMaxInputBytes);
    if (!text) {
      log::error("%s", text.error().message.c_str());
      return false;
    }
    auto parsed = PointerScript::parse(*text, opts.input);
    if (!parsed) {
      log::error("%s", parsed.error().message.c_str());
      return false;
    }
    script = std::move(*parsed);
    return true;
  }

  /// Opens the trace and loads the scene; the exit code on failure, kExitOk on success.
  int load(const Options& opts, const GameHooks& hooks, WindowParts* window) {
    platform.setPrefs(
        std::make_unique<Prefs>(opts.prefs.empty() ? Prefs::defaultPath() : opts.prefs));
    if (opts.trace == "-") {
      traceFile = stdout;
    } else if (!opts.trace.empty()) {
      traceFile = std::fopen(opts.trace.c_str(), "w");
      if (!traceFile) {
        log::error("%s: cannot be written", opts.trace.c_str());
        return kExitUsage;
      }
      ownTrace = true;
    }
    scenePath = opts.scene.empty() ? hooks.bundledScene : opts.scene;
    const Vec2 scriptScreen(static_cast<float>(opts.screenWidth),
                            static_cast<float>(opts.screenHeight));
    SceneSetup setup;
    setup.seed = opts.seed;
    setup.prepare = [&](Scene& s) {
      if (traceFile) s.trace().toFile(traceFile, false);
      s.trace().event(
          "run",
          {{"scene", scenePath}, {"seed", static_cast<long long>(opts.seed)}, {"dt", opts.dt}});
      s.setPlatform(&platform);
      AppEvents none;
      if (window) {
        // The window's drawable is the screen from the start; the pointer comes from the
        // backend, or from the script when there is one.
        window->backend->poll(s.input(), none);
        AudioSystem::install(s, AudioSystem::Output::Device);
        s.system<PhysicsWorld>();
        s.addSystem(std::make_unique<LivePointer>(script.empty(), hooks.actionPoint));
        if (!script.empty())
          s.addSystem(std::make_unique<PointerScript>(script, scriptScreen, false));
        s.addSystem(std::make_unique<UiInput>());
      } else {
        // In a headless run a URL is recorded, never opened.
        platform.setUrlOpener([&s](std::string_view url) {
          s.trace().event("url", {{"url", url}});
          return true;
        });
        makeHeadlessBackend(scriptScreen, insetsOf(opts))->poll(s.input(), none);
        AudioSystem::install(s, AudioSystem::Output::Null);
        s.system<PhysicsWorld>();
        if (!script.empty()) s.addSystem(std::make_unique<PointerScript>(script, scriptScreen));
        s.addSystem(std::make_unique<UiInput>());
      }
      // The renderer draws last, after every other system's late step.
      s.addSystem(window ? std::move(window->renderer) : makeNullRenderer());
    };
    auto loaded = loadSceneFile(scenePath, setup);
    if (!loaded) {
      log::error("%s", loaded.error().message.c_str());
      return kExitContent;
    }
    scene = std::move(*loaded);
    if (hooks.afterLoad) hooks.afterLoad(*scene, opts);
    return kExitOk;
  }

  /// The end of a run: the managers' final state and the end in the trace, the prefs saved,
  /// the account of the run.
  void finish(const GameHooks& hooks, const Options& opts, std::uint64_t ran, double wall) {
    Scene& s = *scene;
    for (GameObject* root : s.roots())
      for (auto& c : root->components()) traceState(s.trace(), *c);
    s.trace().event("end", {{"frames", static_cast<long long>(ran)}});
    s.trace().flush();
    platform.prefs().save();
    std::FILE* out = opts.trace == "-" ? stderr : stdout;
    const double simulated = s.clock().time();
    std::fprintf(out, "%s: %llu frames, %.2f s of game time in %.3f s (%.0fx real time)\n",
                 hooks.programName.c_str(), static_cast<unsigned long long>(ran), simulated, wall,
                 wall > 0 ? simulated / wall : 0.0);
    if (hooks.summary) hooks.summary(s, out);
  }
};

double secondsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

bool envSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v && std::string_view(v) != "0";
}

}  // namespace

int runHeadless(const Options& opts, const GameHooks& hooks) {
  registerEngineComponents();
  if (hooks.registerComponents) hooks.registerComponents();
  Run run;
  // Scripted pointer first: a bad script is a content error before anything runs.
  if (!run.readScript(opts)) return kExitContent;
  if (const int rc = run.load(opts, hooks, nullptr); rc != kExitOk) return rc;
  Scene& scene = *run.scene;

  std::uint64_t frames = 0;
  if (opts.frames)
    frames = *opts.frames;
  else {
    const double seconds = opts.seconds ? *opts.seconds : kDefaultSeconds;
    frames = static_cast<std::uint64_t>(std::ceil(seconds / opts.dt - 1e-9));
  }
  const auto wall0 = std::chrono::steady_clock::now();
  std::uint64_t ran = 0;
  for (; ran < frames; ++ran) {
    scene.frame(opts.dt);
    if (hooks.afterFrame && !hooks.afterFrame(scene)) {
      ++ran;
      break;
    }
  }
  run.finish(hooks, opts, ran, secondsSince(wall0));
  return kExitOk;
}

int runWindowed(const Options& opts, const GameHooks& hooks) {
  registerEngineComponents();
  if (hooks.registerComponents) hooks.registerComponents();
  // The scene (and its renderer) goes before the window and its GL context.
  std::unique_ptr<SdlBackend> backend;
  Run run;
  if (!run.readScript(opts)) return kExitContent;

  const bool shot = !opts.screenshot.empty();
  WindowConfig config;
  config.title = hooks.programName;
  config.width = opts.screenWidth;
  config.height = opts.screenHeight;
  config.hidden = opts.hidden;
  config.safeInsets = insetsOf(opts);
  config.glEs = opts.gles || envSet("CASHLAP_GLES");
  config.vsync = !shot;  // a screenshot run goes as fast as it can draw
  auto opened = SdlBackend::open(config);
  if (!opened) {
    if (shot) {
      log::error("%s: no window for the screenshot (%s)", opts.screenshot.c_str(),
                 opened.error().message.c_str());
      return kExitFailure;
    }
    std::fprintf(stderr, "%s: no window (%s); running headless\n", hooks.programName.c_str(),
                 opened.error().message.c_str());
    Options headless = opts;
    headless.headless = true;
    return runHeadless(headless, hooks);
  }
  backend = std::move(*opened);
  log::info("window %gx%g points, drawable %gx%g pixels, %s", backend->windowSize().x,
            backend->windowSize().y, backend->drawableSize().x, backend->drawableSize().y,
            backend->glVersion().c_str());

  WindowParts parts;
  parts.backend = backend.get();
  if (hooks.makeRenderer) {
    auto made = hooks.makeRenderer(*backend);
    if (!made) {
      if (shot) {
        log::error("%s: no renderer (%s)", opts.screenshot.c_str(), made.error().message.c_str());
        return kExitFailure;
      }
      log::warn("renderer: %s; nothing is drawn", made.error().message.c_str());
    } else {
      parts.renderer = std::move(*made);
    }
  }
  if (!parts.renderer) parts.renderer = makeNullRenderer();
  if (const int rc = run.load(opts, hooks, &parts); rc != kExitOk) return rc;

  WindowRun::Settings settings;
  if (opts.dtGiven || shot) settings.fixedDt = opts.dt;
  settings.frames = opts.frames;
  settings.seconds = opts.seconds;
  if (shot) {
    settings.screenshot = opts.screenshot;
    settings.screenshotAt = *opts.at;
  }
  settings.afterFrame = hooks.afterFrame;
  settings.firstPresented = hooks.firstPresented;
  // A real-time run is held to at most 240 frames a second rather than spinning where the
  // swap does not wait for the display (no vsync, offscreen, some virtual displays).
  const bool pace = settings.fixedDt <= 0.f;
  WindowRun loop(*backend, *run.scene, std::move(settings));
  const auto wall0 = std::chrono::steady_clock::now();
  auto next = wall0;
  constexpr auto kMinFrame = std::chrono::microseconds(1000000 / 240);
  while (loop.step()) {
    if (loop.paused()) {
      // Paused, the picture is only kept up: no need to spin.
      std::this_thread::sleep_for(std::chrono::milliseconds(15));
    } else if (pace) {
      next += kMinFrame;
      const auto now = std::chrono::steady_clock::now();
      if (now < next)
        std::this_thread::sleep_until(next);
      else
        next = now;
    }
  }
  run.finish(hooks, opts, loop.frames(), secondsSince(wall0));
  if (!loop.error().empty()) {
    log::error("%s", loop.error().c_str());
    return kExitFailure;
  }
  return kExitOk;
}

int runMain(int argc, const char* const* argv, const GameHooks& hooks) {
  auto parsed = parseOptions(argc, argv, hooks.extraFlags);
  if (!parsed) {
    std::fprintf(stderr, "%s: %s\n", hooks.programName.c_str(), parsed.error().message.c_str());
    return kExitUsage;
  }
  Options& o = *parsed;
  if (o.help) {
    std::fputs(usageText(hooks.programName).c_str(), stdout);
    return kExitOk;
  }
  if (o.version) {
    std::printf("%s %s\n", hooks.programName.c_str(), hooks.version.c_str());
    return kExitOk;
  }
  if (o.verbose) log::setLevel(log::Level::Info);
  if (!o.screenshot.empty()) {
    // Refused before anything runs: a screenshot needs a place that takes a file, and pixels.
    if (auto ok = checkScreenshotPath(o.screenshot); !ok) {
      std::fprintf(stderr, "%s: %s\n", hooks.programName.c_str(), ok.error().message.c_str());
      return kExitUsage;
    }
    if (!hooks.makeRenderer) {
      std::fprintf(stderr, "%s: --screenshot needs a renderer that draws; this build has none\n",
                   hooks.programName.c_str());
      return kExitUsage;
    }
  }
  if (o.headless) return runHeadless(o, hooks);
  return runWindowed(o, hooks);
}

}  // namespace eng
