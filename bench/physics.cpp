// The physics world under the load of the money rain: a pile of notes resting on the ground,
// a shower of new ones landing on it now and then, and walkers moved by code through it, as
// pedestrians walk over the notes. The same script every run, so two builds can be compared.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/GameObject.h"
#include "tests/support/AllocCounter.h"
#include "tests/support/TestScene.h"

namespace {

using eng::Vec3;

constexpr float kDt = 1.f / 60.f;
constexpr int kNotes = 120;
constexpr int kShower = 12;
constexpr int kWalkers = 4;

struct Rain {
  test::TestScene ts;
  std::vector<eng::GameObject*> notes;
  std::vector<eng::GameObject*> walkers;
  int frame = 0;
  int nextShower = 0;

  Rain() {
    ts.dt = kDt;
    auto& ground = ts.make("ground");
    ground.transform().setPosition(Vec3(0, -0.5f, 0));
    ground.addComponent<eng::BoxCollider>().size = Vec3(40, 1, 40);
    for (int i = 0; i < kNotes; ++i) {
      auto& n = ts.make("note");
      n.transform().setPosition(spot(i, 0.2f + 0.1f * static_cast<float>(i % 7)));
      n.addComponent<eng::BoxCollider>().size = Vec3(0.3f, 0.05f, 0.3f);
      n.addComponent<eng::RigidBody>().mass = 0.1f;
      notes.push_back(&n);
    }
    for (int i = 0; i < kWalkers; ++i) {
      auto& w = ts.make("walker");
      w.addComponent<eng::BoxCollider>().size = Vec3(0.4f, 1.f, 0.4f);
      w.addComponent<eng::RigidBody>().setKinematic(true);
      walkers.push_back(&w);
    }
    placeWalkers();
    ts.awake();
    for (int i = 0; i < 600; ++i) step();  // ten seconds: the first notes pile up
  }
  /// A spot in the 4 x 4 m money-rain area, spread by a fixed sequence.
  static Vec3 spot(int i, float height) {
    const float a = static_cast<float>(i) * 2.39996f;  // golden angle
    const float r = 1.9f * std::sqrt(static_cast<float>(i % 97) / 97.f);
    return Vec3(r * std::cos(a), height, r * std::sin(a));
  }
  void placeWalkers() {
    const float t = static_cast<float>(frame) * kDt;
    for (int i = 0; i < kWalkers; ++i) {
      // Back and forth across the area at about 1.2 m/s, each on its own line.
      const float x = 2.5f * std::sin(0.5f * t + 1.7f * static_cast<float>(i));
      walkers[static_cast<std::size_t>(i)]->transform().setPosition(
          Vec3(x, 0.5f, -1.5f + static_cast<float>(i)));
    }
  }
  void step() {
    ++frame;
    placeWalkers();
    if (frame % 120 == 0) {  // every two seconds, a shower of notes from above
      for (int k = 0; k < kShower; ++k) {
        const int i = nextShower++ % kNotes;
        notes[static_cast<std::size_t>(i)]->transform().setPosition(spot(i * 7 + frame, 3.f));
      }
    }
    ts.scene.frame(kDt);
  }
};

void BM_MoneyRainPile(benchmark::State& state) {
  Rain r;
  const std::uint64_t a0 = test::allocations();
  std::uint64_t frames = 0;
  for (auto _ : state) {
    r.step();
    ++frames;
  }
  const double n = frames ? static_cast<double>(frames) : 1.0;
  state.counters["allocs_per_frame"] = static_cast<double>(test::allocations() - a0) / n;
}

BENCHMARK(BM_MoneyRainPile)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace
