// Getaway runs in steady play: three runners lapping a route (re-sent as soon as they are ready)
// and a pool of 48 money items raining, falling and being cleared, under the physics world.
// Reports the time of one frame and the heap allocations per frame after a warm-up.
#include <benchmark/benchmark.h>

#include "engine/physics/BoxCollider.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/RunsWorld.h"

namespace {

struct Steady {
  test::RunsWorld w{{.slots = 3, .money = 48, .physics = true, .clipSeconds = 0.5f}};
  std::uint64_t frame = 0;
  std::uint64_t sends = 0;  // runners sent
  std::uint64_t drops = 0;  // money items dropped

  explicit Steady(bool sounds) {
    w.ts.dt = 1.f / 60.f;
    w.ts.scene.trace().toMemory(false);
    if (!sounds) w.root->audioM = nullptr;
    auto& ground = w.ts.make("Ground");
    ground.transform().setPosition(eng::Vec3(0.f, -0.5f, 0.f));
    ground.addComponent<eng::BoxCollider>().size = eng::Vec3(80.f, 1.f, 80.f);
    // A square lap of 32 units east of the money-rain area, the cash at its second corner.
    w.route({{18, 0.5f, 0, 0}, {18, 0.5f, 8, 270, "Bank"}, {10, 0.5f, 8, 180}, {10, 0.5f, 0, 90}},
            eng::Vec3(10.f, 0.5f, 0.f));
    w.awake();
    // The manager published itself in awake(); silent runs take it back out.
    if (!sounds) game::AudioManager::ins = nullptr;
    for (int i = 0; i < 60 * 30; ++i) step();  // warm-up: every pool, arena and list has grown
  }

  void step() {
    // The player presses as soon as a runner is ready, a press every half second at most.
    if (frame % 30 == 0 && !w.cars->InGameAvailable.empty()) {
      w.cars->ShootCar();
      ++sends;
    }
    // Level ends clear the money now and then.
    if (frame % 240 == 239) w.money->RemoveMoney();
    const std::size_t ready = w.money->InGameMoney.size();
    w.ts.step();
    if (w.money->InGameMoney.size() < ready) drops += ready - w.money->InGameMoney.size();
    ++frame;
  }
};

void runFrames(benchmark::State& state, bool sounds) {
  Steady s(sounds);
  const std::uint64_t sendsBefore = s.sends, dropsBefore = s.drops;
  const std::uint64_t allocsBefore = test::allocations();
  std::uint64_t frames = 0;
  for (auto _ : state) {
    s.step();
    ++frames;
  }
  const double allocs = static_cast<double>(test::allocations() - allocsBefore);
  state.counters["allocs_per_frame"] = frames ? allocs / static_cast<double>(frames) : 0.0;
  const double seconds = static_cast<double>(frames) / 60.0;
  state.counters["sends_per_s"] = static_cast<double>(s.sends - sendsBefore) / seconds;
  state.counters["drops_per_s"] = static_cast<double>(s.drops - dropsBefore) / seconds;
}

void BM_RunsFrame(benchmark::State& state) {
  runFrames(state, false);
}
void BM_RunsFrameWithSounds(benchmark::State& state) {
  runFrames(state, true);
}

BENCHMARK(BM_RunsFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RunsFrameWithSounds)->Unit(benchmark::kMicrosecond);

}  // namespace
