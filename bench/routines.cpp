// Frame loop with 2,000 live routines: time per resumed routine and heap allocations per frame.
#include <benchmark/benchmark.h>

#include "engine/scene/Scene.h"
#include "tests/support/AllocCounter.h"

namespace {

struct Ticker : eng::Component {
  int ticks = 0;
  // Mixed waits: half resume every frame, the rest on various periods; each routine also
  // restarts itself by name now and then, so frames are recycled through the arena.
  eng::Routine tick(float period) {
    for (int i = 0;; ++i) {
      co_await eng::wait(period);
      ++ticks;
      if (i == 50) {
        startRoutine("t", tick(period));
        co_return;
      }
    }
  }
};

void BM_FrameWith2000Routines(benchmark::State& state) {
  eng::Scene scene(1);
  std::vector<Ticker*> owners;
  for (int i = 0; i < 100; ++i) {
    auto& o = scene.createObject("o" + std::to_string(i));
    owners.push_back(&o.addComponent<Ticker>());
  }
  scene.awake();
  for (int i = 0; i < 2000; ++i) {
    Ticker* t = owners[static_cast<std::size_t>(i) % owners.size()];
    const float period = (i % 2) ? 0.f : 0.05f * static_cast<float>(i % 7);
    t->startRoutine("t", t->tick(period));
  }
  for (int i = 0; i < 600; ++i) scene.frame(1.f / 60.f);  // warm-up
  const auto allocs0 = test::allocations();
  std::uint64_t resumed = 0, frames = 0;
  for (auto _ : state) {
    scene.frame(1.f / 60.f);
    resumed += scene.routines().resumedLastFrame();
    ++frames;
  }
  const auto allocs = test::allocations() - allocs0;
  state.counters["live_routines"] = static_cast<double>(scene.routines().live());
  state.counters["resumed_per_frame"] = static_cast<double>(resumed) / static_cast<double>(frames);
  state.counters["ns_per_resumed_routine"] = benchmark::Counter(
      static_cast<double>(resumed), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_frame"] = static_cast<double>(allocs) / static_cast<double>(frames);
}
BENCHMARK(BM_FrameWith2000Routines)->Unit(benchmark::kMicrosecond);

}  // namespace
