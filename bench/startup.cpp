// Start-up to the first presented frame: the game (window, GL context, scene load, audio device,
// one frame, present) beside a bare window that clears and presents once, in the same run.
// Windows open offscreen unless SDL_VIDEODRIVER says otherwise.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CashlapHooks.h"
#include "engine/app/Driver.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

/// Standard output (the run's account) goes nowhere while a run is measured.
struct Quiet {
  int saved = ::dup(1);
  Quiet() {
    std::fflush(stdout);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::close(null);
  }
  ~Quiet() {
    std::fflush(stdout);
    ::dup2(saved, 1);
    ::close(saved);
  }
};

/// Seconds from nothing to a bare window's first presented frame (cleared); < 0 on failure.
double bareWindowFirstFrame(std::string& error) {
  using ClearColor = void (*)(float, float, float, float);
  using ClearFn = void (*)(unsigned);
  const auto t0 = Clock::now();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = SDL_GetError();
    return -1.0;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_Window* w = SDL_CreateWindow(
      "bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 540, 960,
      SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_GLContext ctx = w ? SDL_GL_CreateContext(w) : nullptr;
  if (!ctx) {
    error = SDL_GetError();
    if (w) SDL_DestroyWindow(w);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return -1.0;
  }
  SDL_GL_SetSwapInterval(1);
  auto clearColor = reinterpret_cast<ClearColor>(SDL_GL_GetProcAddress("glClearColor"));
  auto clear = reinterpret_cast<ClearFn>(SDL_GL_GetProcAddress("glClear"));
  clearColor(0.45f, 0.62f, 0.78f, 1.f);
  clear(0x00004000u | 0x00000100u);  // colour and depth
  SDL_GL_SwapWindow(w);
  const double t = seconds(t0, Clock::now());
  SDL_GL_DeleteContext(ctx);
  SDL_DestroyWindow(w);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return t;
}

/// Seconds from the start of the program's run (options, window, renderer, scene load, audio
/// device) to its first presented frame; < 0 on failure.
double gameFirstFrame(const std::string& prefs) {
  std::vector<const char*> argv{"cashlap", "--hidden", "--frames", "1",
                                "--bot",   "off",      "--prefs",  prefs.c_str()};
  eng::GameHooks hooks = app::cashlapHooks();
  hooks.summary = nullptr;
  Clock::time_point t1{};
  hooks.firstPresented = [&] { t1 = Clock::now(); };
  int rc = 0;
  const auto t0 = Clock::now();
  {
    Quiet quiet;
    rc = eng::runMain(static_cast<int>(argv.size()), argv.data(), hooks);
  }
  if (rc != 0 || t1 == Clock::time_point{}) return -1.0;
  return seconds(t0, t1);
}

std::string prefsPath() {
  return "/tmp/cashlap-bench-startup-" + std::to_string(::getpid()) + ".json";
}

void BM_BareWindowFirstFrame(benchmark::State& state) {
  std::string error;
  for (auto _ : state) {
    const double t = bareWindowFirstFrame(error);
    if (t < 0) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(t);
  }
}

void BM_GameFirstFrame(benchmark::State& state) {
  const std::string prefs = prefsPath();
  for (auto _ : state) {
    const double t = gameFirstFrame(prefs);
    if (t < 0) {
      state.SkipWithError("the game did not present a frame");
      return;
    }
    state.SetIterationTime(t);
  }
  ::unlink(prefs.c_str());
}

// The two in turn, pair by pair, so that the ratio holds while the machine's speed drifts:
// the time is the game's, the counter `x_bare` the median of game / bare over the pairs.
void BM_GameBesideBareWindow(benchmark::State& state) {
  const std::string prefs = prefsPath();
  std::string error;
  std::vector<double> ratios;
  for (auto _ : state) {
    const double bare = bareWindowFirstFrame(error);
    const double game = gameFirstFrame(prefs);
    if (bare <= 0 || game < 0) {
      state.SkipWithError(bare <= 0 ? error.c_str() : "the game did not present a frame");
      return;
    }
    ratios.push_back(game / bare);
    state.SetIterationTime(game);
  }
  std::sort(ratios.begin(), ratios.end());
  if (!ratios.empty()) state.counters["x_bare"] = ratios[ratios.size() / 2];
  ::unlink(prefs.c_str());
}

const bool kOffscreen = [] { return ::setenv("SDL_VIDEODRIVER", "offscreen", 0) == 0; }();

BENCHMARK(BM_BareWindowFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_GameFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_GameBesideBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

}  // namespace
