// The window loop in steady play: the bundled game played by its bot in a hidden offscreen
// window (null renderer, fixed steps), measured after a warm-up, beside the same run headless.
// Reports the time of one loop step (poll, frame, present) and the heap allocations per step:
// what the window adds is the difference of the two rows.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CashlapHooks.h"
#include "bench/AllocCounter.h"
#include "engine/app/Driver.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_WindowLoopSteadyPlay(benchmark::State& state) {
  constexpr int kWarmup = 60 * 40;  // the bot has started a level and sent runners by then
  constexpr int kMeasured = 60 * 20;
  const std::string prefs = "/tmp/cashlap-bench-loop-" + std::to_string(::getpid()) + ".json";
  const std::string frames = std::to_string(kWarmup + kMeasured);
  const bool window = state.range(0) == 1;
  std::vector<const char*> argv{"cashlap",      window ? "--hidden" : "--headless",
                                "--bot",        "--dt",
                                "0.0166667",    "--frames",
                                frames.c_str(), "--prefs",
                                prefs.c_str()};
  double perStep = 0, allocsPerStep = 0;
  for (auto _ : state) {
    eng::GameHooks hooks = app::cashlapHooks();
    hooks.summary = nullptr;
    int frame = 0;
    std::uint64_t a0 = 0;
    Clock::time_point t0{};
    Clock::time_point t1{};
    std::uint64_t a1 = 0;
    hooks.afterFrame = [&](eng::Scene&) {
      ++frame;
      if (frame == kWarmup) {
        a0 = bench::allocations();
        t0 = Clock::now();
      } else if (frame == kWarmup + kMeasured) {
        a1 = bench::allocations();
        t1 = Clock::now();
      }
      return true;
    };
    const int saved = ::dup(1);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::close(null);
    const int rc = eng::runMain(static_cast<int>(argv.size()), argv.data(), hooks);
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
    if (rc != 0 || frame < kWarmup + kMeasured) {
      state.SkipWithError("the game did not run its frames in a window");
      return;
    }
    const double s = std::chrono::duration<double>(t1 - t0).count();
    state.SetIterationTime(s / kMeasured);
    perStep = s / kMeasured;
    allocsPerStep = static_cast<double>(a1 - a0) / kMeasured;
  }
  state.counters["us_per_step"] = perStep * 1e6;
  state.counters["allocs_per_step"] = allocsPerStep;
  ::unlink(prefs.c_str());
}

const bool kOffscreen = [] { return ::setenv("SDL_VIDEODRIVER", "offscreen", 0) == 0; }();

BENCHMARK(BM_WindowLoopSteadyPlay)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("window")
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(1);

}  // namespace
