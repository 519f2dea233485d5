// The bundled scene played headless by the careful bot, as `cashlap --headless` plays it: the
// time of a frame (so simulated seconds per real second), heap activity per frame after a long
// warm-up, and scene load and start-up costs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/Bot.h"
#include "app/CashlapHooks.h"
#include "engine/audio/AudioSystem.h"
#include "engine/load/EngineComponents.h"
#include "engine/load/SceneLoader.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/render/UiInput.h"
#include "engine/scene/Scene.h"
#include "game/GameComponents.h"
#include "tests/support/AllocCounter.h"

namespace {

constexpr float kDt = 1.f / 60.f;

struct Played {
  eng::Platform platform;  // in memory
  std::unique_ptr<eng::Scene> scene;

  explicit Played(const std::string& path, bool bot = true) {
    auto loaded = app::loadHeadlessGame(path, platform, 1,
                                        bot ? app::Bot::Kind::Careful : app::Bot::Kind::Off, false);
    if (!loaded) std::abort();
    scene = std::move(*loaded);
  }
  void play(double seconds) {
    for (double t = 0; t < seconds; t += kDt) scene->frame(kDt);
  }
};

// Frames of bot play after `warmSeconds` of it; heap activity is counted over the timed frames.
void runBot(benchmark::State& state, double warmSeconds) {
  Played p(CASHLAP_CONTENT_DIR "/scene.json");
  p.play(warmSeconds);
  const std::uint64_t a0 = test::allocations(), f0 = test::frees();
  std::uint64_t frames = 0;
  for (auto _ : state) {
    p.scene->frame(kDt);
    ++frames;
  }
  const double n = frames ? static_cast<double>(frames) : 1.0;
  state.counters["allocs_per_frame"] = static_cast<double>(test::allocations() - a0) / n;
  state.counters["frees_per_frame"] = static_cast<double>(test::frees() - f0) / n;
  state.counters["sim_per_real"] =
      benchmark::Counter(static_cast<double>(kDt) * n, benchmark::Counter::kIsRate);
}

void BM_BotLevelFrame(benchmark::State& state) {
  runBot(state, 60.0);
}
void BM_BotLevelFrameAfter600s(benchmark::State& state) {
  runBot(state, 600.0);
}
void BM_BotLevelFrameAfter2400s(benchmark::State& state) {
  runBot(state, 2400.0);
}

// Loading content/scene.json as the driver does, sounds synthesised included; and, when the
// environment names one, the same scene with its sounds reduced to nothing (bench.sh makes it),
// so the difference is the synthesis.
void BM_LoadBundledScene(benchmark::State& state) {
  for (auto _ : state) {
    Played p(CASHLAP_CONTENT_DIR "/scene.json", false);
    benchmark::DoNotOptimize(p.scene.get());
  }
}
void BM_LoadBundledSceneSilent(benchmark::State& state) {
  const char* path = std::getenv("CASHLAP_SILENT_SCENE");
  if (!path) {
    state.SkipWithError("CASHLAP_SILENT_SCENE not set");
    return;
  }
  for (auto _ : state) {
    Played p(path, false);
    benchmark::DoNotOptimize(p.scene.get());
  }
}

// Start-up to the first frame: load, awake and the first frame of play.
void BM_StartupToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    Played p(CASHLAP_CONTENT_DIR "/scene.json");
    p.scene->frame(kDt);
  }
}

BENCHMARK(BM_BotLevelFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_BotLevelFrameAfter600s)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_BotLevelFrameAfter2400s)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
BENCHMARK(BM_LoadBundledScene)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBundledSceneSilent)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace
