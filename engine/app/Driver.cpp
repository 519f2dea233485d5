#include "engine/app/Driver.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "engine/app/AppBackend.h"
#include "engine/app/RunSetup.h"
#include "engine/app/Screenshot.h"
#include "engine/app/StopSignal.h"
#include "engine/app/WindowRun.h"
#include "engine/core/Log.h"
#include "engine/core/RegularFile.h"
#include "engine/load/EngineComponents.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/StateTrace.h"

namespace eng {

namespace {

constexpr std::size_t kMaxInputBytes = 4u << 20;

Vec4 insetsOf(const Options& o) {
  return Vec4(o.safeInsets[0], o.safeInsets[1], o.safeInsets[2], o.safeInsets[3]);
}

bool envSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v && std::string_view(v) != "0";
}

/// The trace's file. A file (or a new name) is written as a new file beside it and renamed
/// over it only when the run ends well, so a failed run leaves what was there; a pipe or a
/// device is written as it is; "-" is standard output.
class TraceOutput {
 public:
  ~TraceOutput() { discard(); }

  /// Opens the output; false (with errno set) when it cannot be.
  bool open(const std::string& target) {
    target_ = target;
    if (target == "-") {
      file_ = stdout;
      return true;
    }
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      // A pipe without a reader would hold the run before it starts: it is refused instead.
      const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) return false;
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
      file_ = ::fdopen(fd, "w");
      if (!file_) {
        const int err = errno;
        ::close(fd);
        errno = err;
        return false;
      }
      own_ = true;
      return true;
    }
    const std::size_t slash = target.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    temp_ = folder + "." + name + ".XXXXXX";
    const int fd = ::mkstemp(temp_.data());
    if (fd < 0) {
      temp_.clear();
      return false;
    }
    ::fchmod(fd, 0644);
    file_ = ::fdopen(fd, "w");
    if (!file_) {
      const int err = errno;
      ::close(fd);
      discard();
      errno = err;
      return false;
    }
    own_ = true;
    return true;
  }

  std::FILE* file() const { return file_; }

  /// Closes the output and puts the new file in place; false (errno set) when that failed.
  bool commit() {
    if (!own_) return true;
    own_ = false;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed) return false;
    if (!temp_.empty()) {
      if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        const int err = errno;
        discard();
        errno = err;
        return false;
      }
      temp_.clear();
    }
    return true;
  }

  /// Closes the output and removes the new file: what was at the target stays.
  void discard() {
    if (own_) std::fclose(file_);
    own_ = false;
    file_ = nullptr;
    if (!temp_.empty()) ::unlink(temp_.c_str());
    temp_.clear();
  }

 private:
  std::string target_;
  std::string temp_;
  std::FILE* file_ = nullptr;
  bool own_ = false;
};

/// Everything of one run but its loop. The scene goes first (it points at the platform and
/// writes the trace).
struct Run {
  Platform platform;
  TraceOutput trace;
  std::unique_ptr<Scene> scene;

  ~Run() { scene.reset(); }

  /// Opens the trace and loads the scene; the exit code on failure, kExitOk on success.
  int load(const RunPlan& plan, const GameHooks& hooks, RunSetup setup, bool headless) {
    const Options& o = plan.options;
    const std::string prefs = progressPath(plan, headless, hooks);
    platform.setPrefs(prefs.empty() ? std::make_unique<Prefs>() : std::make_unique<Prefs>(prefs));
    if (!o.trace.empty() && !trace.open(o.trace)) {
      const int err = errno;
      if (err == ENXIO)
        log::error("--trace %s: is a pipe that no one reads", shownValue(o.trace).c_str());
      else
        log::error("--trace %s: cannot be written (%s)", shownValue(o.trace).c_str(),
                   std::strerror(err));
      return kExitUsage;
    }
    Options seen = o;
    seen.headless = headless;
    setup.scenePath = plan.scenePath;
    setup.seed = o.seed;
    setup.traceDt = o.dt;
    setup.platform = &platform;
    setup.script = plan.script;
    setup.scriptScreen =
        Vec2(static_cast<float>(o.screenWidth), static_cast<float>(o.screenHeight));
    setup.actionPoint = hooks.actionPoint;
    std::FILE* file = trace.file();
    setup.trace = [file](Scene& s) {
      if (file) s.trace().toFile(file, false);
    };
    auto platformHooks = std::move(setup.prepare);
    setup.prepare = [&, platformHooks](Scene& s) {
      if (platformHooks) platformHooks(s);
      if (hooks.prepare) hooks.prepare(s, seen);
    };
    setup.afterLoad = [&](Scene& s) {
      if (hooks.afterLoad) hooks.afterLoad(s, seen);
    };
    auto loaded = setUpRun(std::move(setup));
    if (!loaded) {
      log::error("%s", loaded.error().message.c_str());
      return kExitContent;
    }
    scene = std::move(*loaded);
    return kExitOk;
  }

  /// The end of a run: the managers' final state and the end in the trace, the progress saved,
  /// the account of the run. A trace that could not be written fails the run (the exit code),
  /// and then nothing else is saved. `stoppedBy`: the signal that ended the run, or 0.
  int finish(const GameHooks& hooks, const RunPlan& plan, bool headless, std::uint64_t ran,
             int stoppedBy) {
    const Options& o = plan.options;
    Scene& s = *scene;
    for (GameObject* root : s.roots())
      for (auto& c : root->components()) traceState(s.trace(), *c);
    s.trace().event("end", {{"frames", static_cast<long long>(ran)}});
    bool traceWritten = s.trace().flush();
    int traceError = traceWritten ? 0 : errno;
    const bool saved = traceWritten && platform.prefs().save();
    std::FILE* out = o.trace == "-" ? stderr : stdout;
    std::fprintf(out, "%s: played %.0f s of game time %s%s%s\n", hooks.programName.c_str(),
                 s.clock().time(), headless ? "headless" : "in a window",
                 stoppedBy ? ", stopped by " : "", stoppedBy ? stopSignalName(stoppedBy) : "");
    if (hooks.summary) hooks.summary(s, out);
    const std::string& path = platform.prefs().path();
    if (path.empty())
      std::fprintf(out, "progress: kept in memory (--prefs FILE keeps it)\n");
    else if (saved)
      std::fprintf(out, "progress: saved to %s\n", shownValue(path).c_str());
    else
      std::fprintf(out, "progress: not saved to %s\n", shownValue(path).c_str());
    if (headless && !hooks.headlessOnly)
      std::fprintf(
          out, "to see the game: SDL_VIDEODRIVER=offscreen %s --screenshot shot.png --at 5\n",
          plan.invokedAs.empty() ? hooks.programName.c_str() : shownValue(plan.invokedAs).c_str());
    scene.reset();  // the scene (and its trace) goes before the file it writes
    if (traceWritten && !trace.commit()) {
      traceWritten = false;
      traceError = errno;
    }
    if (!traceWritten) {
      trace.discard();
      log::error("%s: the trace could not be written (%s)",
                 o.trace == "-" ? "standard output" : shownValue(o.trace).c_str(),
                 std::strerror(traceError));
      return kExitUsage;
    }
    return stoppedBy ? 128 + stoppedBy : kExitOk;
  }
};

Result<std::vector<PointerScript::Event>> readScript(const std::string& path) {
  RegularFile f = readRegularFile(path, kMaxInputBytes);
  const std::string shown = shownValue(path);
  if (f.failure == RegularFile::Failure::TooLarge)
    return Error{shown + ": file too large (limit " + std::to_string(kMaxInputBytes) + " bytes)"};
  if (f.failure == RegularFile::Failure::NotRegular)
    return Error{shown + ": cannot be read: it is " + std::string(f.kind)};
  if (!f) return Error{shown + ": cannot be read"};
  return PointerScript::parse(f.text, shown);
}

int runHeadless(const RunPlan& plan, const GameHooks& hooks) {
  const Options& o = plan.options;
  Run run;
  const Vec2 screen(static_cast<float>(o.screenWidth), static_cast<float>(o.screenHeight));
  auto backend = makeHeadlessBackend(screen, insetsOf(o));
  RunSetup setup;
  setup.backend = backend.get();
  setup.audio = AudioSystem::Output::Null;
  setup.prepare = [&run](Scene& s) {
    // In a headless run a URL is recorded, never opened.
    run.platform.setUrlOpener([&s](std::string_view url) {
      s.trace().event("url", {{"url", url}});
      return true;
    });
  };
  if (const int rc = run.load(plan, hooks, std::move(setup), true); rc != kExitOk) return rc;
  Scene& scene = *run.scene;

  Options seen = o;
  seen.headless = true;
  const std::uint64_t frames = frameCount(seen);
  std::uint64_t ran = 0;
  while (ran < frames && !stopSignal()) {
    scene.frame(o.dt);
    ++ran;
    if (hooks.afterFrame && !hooks.afterFrame(scene)) break;
  }
  return run.finish(hooks, plan, true, ran, stopSignal());
}

int runWindowed(const RunPlan& plan, const GameHooks& hooks) {
  const Options& o = plan.options;
  const bool shot = !o.screenshot.empty();
  WindowConfig config;
  config.title = hooks.programName;
  config.width = o.screenWidth;
  config.height = o.screenHeight;
  config.hidden = o.hidden;
  config.safeInsets = insetsOf(o);
  config.glEs = o.gles || envSet("CASHLAP_GLES");
  config.vsync = !shot;  // a screenshot run goes as fast as it can draw
  // A screenshot or hidden run needs no one to see it: any video driver with GL will do.
  auto opened = hooks.openWindow
                    ? hooks.openWindow(config, !o.hidden && !shot)
                    : Result<std::unique_ptr<AppBackend>>(Error{"this program opens no window"});
  if (!opened) {
    if (shot) {
      log::error("%s: no window for the screenshot (%s)", shownValue(o.screenshot).c_str(),
                 opened.error().message.c_str());
      return kExitFailure;
    }
    std::fprintf(stderr, "%s: %s; running headless\n", hooks.programName.c_str(),
                 opened.error().message.c_str());
    return runHeadless(plan, hooks);
  }
  // The scene (and its renderer) goes before the window and its GL context.
  std::unique_ptr<AppBackend> backend = std::move(*opened);
  Run run;
  RunSetup setup;
  setup.backend = backend.get();
  setup.window = true;
  setup.audio = AudioSystem::Output::Device;
  if (hooks.makeRenderer) {
    auto made = hooks.makeRenderer(*backend);
    if (!made) {
      if (shot) {
        log::error("%s: no renderer (%s)", shownValue(o.screenshot).c_str(),
                   made.error().message.c_str());
        return kExitFailure;
      }
      log::warn("renderer: %s; nothing is drawn", made.error().message.c_str());
    } else {
      setup.renderer = std::move(*made);
    }
  }
  AppBackend* window = backend.get();
  setup.prepare = [&run, window](Scene&) {
    run.platform.setScreenSaverHook([window](bool on) { window->keepScreenAwake(on); });
  };
  if (const int rc = run.load(plan, hooks, std::move(setup), false); rc != kExitOk) return rc;

  WindowRun::Settings settings;
  if (o.dtGiven || shot) settings.fixedDt = o.dt;
  settings.frames = o.frames;
  settings.seconds = o.seconds;
  if (shot) {
    settings.screenshot = o.screenshot;
    settings.screenshotAt = *o.at;
  }
  settings.afterFrame = hooks.afterFrame;
  settings.firstPresented = hooks.firstPresented;
  settings.stopRequested = [] { return stopSignal() != 0; };
  // A real-time run is held to at most 240 frames a second rather than spinning where the
  // swap does not wait for the display (no vsync, offscreen, some virtual displays).
  const bool pace = settings.fixedDt <= 0.f;
  WindowRun loop(*backend, *run.scene, std::move(settings));
  auto next = std::chrono::steady_clock::now();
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
  const int rc = run.finish(hooks, plan, false, loop.frames(), stopSignal());
  if (!loop.error().empty()) {
    log::error("%s", loop.error().c_str());
    return kExitFailure;
  }
  return rc;
}

}  // namespace

Planned planRun(const Options& options, const GameHooks& hooks) {
  Planned out;
  auto fail = [&](int code, const std::string& message) {
    out.exitCode = code;
    out.message = message;
    return out;
  };
  RunPlan plan;
  plan.options = options;
  Options& o = plan.options;
  if (hooks.headlessOnly) {
    if (!o.screenshot.empty() || o.hidden || o.gles)
      return fail(kExitUsage, std::string(!o.screenshot.empty() ? "--screenshot"
                                          : o.hidden            ? "--hidden"
                                                                : "--gles") +
                                  " needs a window, and this program runs headless only");
    o.headless = true;
  }
  if (hooks.checkOptions) {
    if (auto ok = hooks.checkOptions(o); !ok) return fail(kExitUsage, ok.error().message);
  }
  // A folder, pipe or device named as a file is refused before anything is read or written.
  if (auto paths = checkOptionPaths(o); !paths) return fail(kExitUsage, paths.error().message);
  if (!o.screenshot.empty()) {
    // A screenshot needs a place that takes a file, and pixels.
    if (auto ok = checkScreenshotPath(o.screenshot); !ok)
      return fail(kExitUsage, ok.error().message);
    if (!hooks.makeRenderer)
      return fail(kExitUsage, "--screenshot needs a renderer that draws; this build has none");
  }
  if (!o.input.empty()) {
    auto script = readScript(o.input);
    if (!script) return fail(kExitContent, script.error().message);
    plan.script = std::move(*script);
  }
  plan.scenePath = o.scene.empty() ? hooks.bundledScene : o.scene;
  plan.unattended = !o.input.empty() || !o.screenshot.empty() || o.hidden ||
                    (hooks.playsItself && hooks.playsItself(o));
  out.plan = std::move(plan);
  return out;
}

std::string progressPath(const RunPlan& plan, bool headless, const GameHooks& hooks) {
  const Options& o = plan.options;
  if (!o.prefs.empty()) return o.prefs;
  if (headless || plan.unattended) return {};
  // A headless fallback is played by the program: asked again with the run as it now is.
  return Prefs::defaultPath(hooks.programName);
}

int runPlan(const RunPlan& plan, const GameHooks& hooks) {
  registerEngineComponents();
  if (hooks.registerComponents) hooks.registerComponents();
  if (plan.options.headless) return runHeadless(plan, hooks);
  return runWindowed(plan, hooks);
}

int runMain(int argc, const char* const* argv, const GameHooks& hooks) {
  log::setProgramName(hooks.programName.c_str());
  auto parsed = parseOptions(argc, argv, hooks.extraFlags, hooks.extraValueOptions);
  if (!parsed) {
    std::fprintf(stderr, "%s: %s\n", hooks.programName.c_str(), parsed.error().message.c_str());
    return kExitUsage;
  }
  const Options& o = *parsed;
  if (o.help) {
    std::fputs(
        usageText(hooks.programName, hooks.extraHelp, hooks.about, !hooks.headlessOnly).c_str(),
        stdout);
    return kExitOk;
  }
  if (o.version) {
    std::printf("%s %s\n", hooks.programName.c_str(), hooks.version.c_str());
    return kExitOk;
  }
  if (o.verbose) log::setLevel(log::Level::Info);
  Planned planned = planRun(o, hooks);
  if (!planned.plan) {
    std::fprintf(stderr, "%s: %s\n", hooks.programName.c_str(), planned.message.c_str());
    return planned.exitCode;
  }
  if (argc > 0 && argv[0] && std::strchr(argv[0], '/')) planned.plan->invokedAs = argv[0];
  StopSignals signals;
  return runPlan(*planned.plan, hooks);
}

}  // namespace eng
