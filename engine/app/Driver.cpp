#include "engine/app/Driver.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>

#include "engine/app/PointerScript.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/RegularFile.h"
#include "engine/load/EngineComponents.h"
#include "engine/load/SceneLoader.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Scene.h"
#include "engine/scene/StateTrace.h"

namespace eng {

namespace {

constexpr std::size_t kMaxInputBytes = 4u << 20;

Result<std::string> readSmallFile(const std::string& path, std::size_t limit) {
  RegularFile f = readRegularFile(path, limit);
  if (f.failure == RegularFile::Failure::TooLarge)
    return Error{path + ": file too large (limit " + std::to_string(limit) + " bytes)"};
  if (f.failure == RegularFile::Failure::NotRegular)
    return Error{path + ": cannot be read: it is " + std::string(f.kind)};
  if (!f) return Error{path + ": cannot be read"};
  return std::move(f.text);
}

}  // namespace

int runHeadless(const Options& opts, const GameHooks& hooks) {
  // A folder, pipe or device named as a file is refused before anything is read or written.
  if (auto paths = checkOptionPaths(opts); !paths) {
    log::error("%s", paths.error().message.c_str());
    return kExitUsage;
  }
  registerEngineComponents();
  if (hooks.registerComponents) hooks.registerComponents();

  // Scripted pointer first: a bad script is a content error before anything runs.
  std::vector<PointerScript::Event> script;
  if (!opts.input.empty()) {
    auto text = readSmallFile(opts.input, kMaxInputBytes);
    if (!text) {
      log::error("%s", text.error().message.c_str());
      return kExitContent;
    }
    auto parsed = PointerScript::parse(*text, opts.input);
    if (!parsed) {
      log::error("%s", parsed.error().message.c_str());
      return kExitContent;
    }
    script = std::move(*parsed);
  }

  Platform platform;
  platform.setPrefs(std::make_unique<Prefs>(
      opts.prefs.empty() ? Prefs::defaultPath(hooks.programName) : opts.prefs));

  std::FILE* traceFile = nullptr;
  bool ownTrace = false;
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

  const std::string scenePath = opts.scene.empty() ? hooks.bundledScene : opts.scene;
  const Vec2 screen(static_cast<float>(opts.screenWidth), static_cast<float>(opts.screenHeight));
  SceneSetup setup;
  setup.seed = opts.seed;
  setup.prepare = [&](Scene& s) {
    if (traceFile) s.trace().toFile(traceFile, false);
    s.trace().event(
        "run",
        {{"scene", scenePath}, {"seed", static_cast<long long>(opts.seed)}, {"dt", opts.dt}});
    s.setPlatform(&platform);
    // In a headless run a URL is recorded, never opened.
    platform.setUrlOpener([&s](std::string_view url) {
      s.trace().event("url", {{"url", url}});
      return true;
    });
    s.input().setScreenSize(screen);
    AudioSystem::install(s, AudioSystem::Output::Null);
    s.system<PhysicsWorld>();
    if (!script.empty()) s.addSystem(std::make_unique<PointerScript>(script, screen));
  };
  auto loaded = loadSceneFile(scenePath, setup);
  if (!loaded) {
    if (ownTrace && traceFile) std::fclose(traceFile);
    log::error("%s", loaded.error().message.c_str());
    return kExitContent;
  }
  Scene& scene = **loaded;
  if (hooks.afterLoad) hooks.afterLoad(scene, opts);

  const std::uint64_t frames = frameCount(opts);
  const auto wall0 = std::chrono::steady_clock::now();
  std::uint64_t ran = 0;
  for (; ran < frames; ++ran) {
    scene.frame(opts.dt);
    if (hooks.afterFrame && !hooks.afterFrame(scene)) {
      ++ran;
      break;
    }
  }
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  // The final state of the top-level components (the managers), through their reflection.
  for (GameObject* root : scene.roots())
    for (auto& c : root->components()) traceState(scene.trace(), *c);
  scene.trace().event("end", {{"frames", static_cast<long long>(ran)}});
  // A trace that could not be written fails the run, and then nothing else is saved.
  bool traceWritten = scene.trace().flush();
  int traceError = traceWritten ? 0 : errno;
  if (traceWritten) platform.prefs().save();

  std::FILE* out = opts.trace == "-" ? stderr : stdout;
  const double simulated = scene.clock().time();
  std::fprintf(out, "%s: %llu frames, %.2f s of game time in %.3f s (%.0fx real time)\n",
               hooks.programName.c_str(), static_cast<unsigned long long>(ran), simulated, wall,
               wall > 0 ? simulated / wall : 0.0);
  if (hooks.summary) hooks.summary(scene, out);
  loaded->reset();  // the scene (and its trace) goes before the platform it points at
  if (ownTrace && std::fclose(traceFile) != 0 && traceWritten) {
    traceWritten = false;
    traceError = errno;
  }
  if (!traceWritten) {
    log::error("%s: the trace could not be written (%s)",
               opts.trace == "-" ? "standard output" : opts.trace.c_str(),
               std::strerror(traceError));
    return kExitUsage;
  }
  return kExitOk;
}

int runMain(int argc, const char* const* argv, const GameHooks& hooks) {
  log::setProgramName(hooks.programName.c_str());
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
  if (!o.headless) {
    // The windowed front end is not part of this build yet: run the headless driver instead.
    std::fprintf(stderr, "%s: no window yet; running headless\n", hooks.programName.c_str());
    o.headless = true;
  }
  return runHeadless(o, hooks);
}

}  // namespace eng
