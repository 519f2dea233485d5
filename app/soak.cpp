// cashlap-soak: plays the bundled scene with the bot for many levels at several frame times,
// checking the pools and the trace after every frame. Built with the sanitizers in the Debug
// configuration, so memory faults, undefined behaviour and leaks end the run too.
//   cashlap-soak [--levels N] [--seed S] [--scene FILE]
// Exit status: 0 no fault, 1 a fault (one line on standard error), 2 usage, 3 content.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/Bot.h"
#include "app/CashlapHooks.h"
#include "app/PoolCheck.h"
#include "app/TraceCheck.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Random.h"
#include "engine/load/EngineComponents.h"
#include "engine/load/SceneLoader.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/render/UiInput.h"
#include "engine/scene/Scene.h"
#include "game/GameComponents.h"

namespace {

struct Pace {
  const char* name;
  float dt;  ///< 0: a jittered mix
};
constexpr Pace kPaces[] = {
    {"1/30", 1.f / 30}, {"1/60", 1.f / 60}, {"1/144", 1.f / 144}, {"0.1", 0.1f}, {"jitter", 0.f}};
constexpr double kMaxSecondsPerLevel = 400.0;  // a level that never ends is a fault too

int usage(const char* why) {
  std::fprintf(stderr,
               "cashlap-soak: %s\nUsage: cashlap-soak [--levels N] [--seed S] [--scene FILE]\n",
               why);
  return 2;
}

bool parseCount(const char* s, unsigned long long& out) {
  char* end = nullptr;
  out = std::strtoull(s, &end, 10);
  return *s && *end == '\0' && s[0] != '-';
}

}  // namespace

int main(int argc, char** argv) {
  unsigned long long levels = 200, seed = 1;
  std::string scenePath = CASHLAP_CONTENT_DIR "/scene.json";
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--levels" || a == "--seed" || a == "--scene") && i + 1 >= argc)
      return usage(("option " + a + " needs a value").c_str());
    if (a == "--levels") {
      if (!parseCount(argv[++i], levels) || levels == 0)
        return usage("--levels wants a count >= 1");
    } else if (a == "--seed") {
      if (!parseCount(argv[++i], seed)) return usage("--seed wants a whole number");
    } else if (a == "--scene") {
      scenePath = argv[++i];
    } else {
      return usage(("unknown option '" + a + "'").c_str());
    }
  }
  eng::registerEngineComponents();
  game::registerGameComponents();
  const std::size_t paces = sizeof kPaces / sizeof kPaces[0];
  unsigned long long done = 0, frames = 0, checks = 0;
  double simulated = 0.0;
  for (std::size_t round = 0; done < levels; ++round) {
    const Pace& pace = kPaces[round % paces];
    const unsigned long long target = std::min<unsigned long long>(
        levels - done, std::max<unsigned long long>(1, levels / paces));
    eng::Platform platform;  // in memory: nothing of the user's is read or written
    // Careful and random bots take turns, so both cleared and failed levels come by.
    auto loaded =
        app::loadHeadlessGame(scenePath, platform, seed + round,
                              round % 2 ? app::Bot::Kind::Random : app::Bot::Kind::Careful);
    if (!loaded) {
      std::fprintf(stderr, "cashlap-soak: %s\n", loaded.error().message.c_str());
      return 3;
    }
    eng::Scene& scene = **loaded;
    app::PoolCheck pools;
    app::TraceCheck trace;
    eng::Random jitter(seed * 7919 + round);
    const double start = scene.clock().time();
    while (trace.levelsEnded() < target) {
      const float dt = pace.dt > 0.f ? pace.dt : jitter.range(1.f / 144, 0.1f);
      scene.frame(dt);
      ++frames;
      for (const std::string& l : scene.trace().lines()) {
        const std::string broke = trace.line(l);
        if (!broke.empty()) {
          std::fprintf(stderr, "cashlap-soak: dt %s, seed %llu, frame %llu: %s\n", pace.name,
                       seed + round, static_cast<unsigned long long>(scene.clock().frameCount()),
                       broke.c_str());
          return 1;
        }
      }
      scene.trace().clearLines();
      const std::string bad = pools.check(scene);
      ++checks;
      if (!bad.empty()) {
        std::fprintf(stderr, "cashlap-soak: dt %s, seed %llu, frame %llu: %s\n", pace.name,
                     seed + round, static_cast<unsigned long long>(scene.clock().frameCount()),
                     bad.c_str());
        return 1;
      }
      if (scene.clock().time() - start > kMaxSecondsPerLevel * static_cast<double>(target)) {
        std::fprintf(stderr, "cashlap-soak: dt %s: %llu levels did not end in %.0f s\n", pace.name,
                     target, scene.clock().time() - start);
        return 1;
      }
    }
    simulated += scene.clock().time() - start;
    done += trace.levelsEnded();
    std::printf("dt %-6s seed %llu: %zu levels, %zu runs ended, %.0f s of play\n", pace.name,
                seed + round, trace.levelsEnded(), trace.runsEnded(), scene.clock().time() - start);
  }
  std::printf(
      "cashlap-soak: %llu levels, %llu frames, %.0f s of play, %llu pool checks, no faults\n", done,
      frames, simulated, checks);
  return 0;
}
