// Loading a scene file: parse, build objects and components, resolve references, awake. Each
// load also counts the heap blocks it takes (allocs_per_load) and gives back before it returns
// (frees_per_load), so that copies of strings and JSON values in the loader show.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Curve.h"
#include "engine/load/EngineComponents.h"
#include "engine/load/SceneLoader.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/render/Sprite.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Describe.h"
#include "engine/scene/Scene.h"
#include "game/GameComponents.h"
#include "tests/support/AllocCounter.h"

namespace {

// A component with the field kinds the game uses most: numbers, a curve, references.
class Walker : public eng::ComponentT<Walker> {
 public:
  float pace = 1.f;
  eng::Vec2 gap{1.f, 2.f};
  eng::Curve ease;
  eng::Transform* home = nullptr;
  std::vector<eng::Transform*> route;
  void Wave() {}
  void describe(eng::Describe& d) override {
    d.field("pace", pace);
    d.field("gap", gap);
    d.field("ease", ease);
    d.field("home", home);
    d.field("route", route);
    d.method("Wave", &Walker::Wave);
  }
};

void registerTypes() {
  auto& r = eng::ComponentRegistry::instance();
  if (!r.has("BenchWalker")) r.add<Walker>("BenchWalker");
  if (!r.has("Sprite")) r.add<eng::Sprite>("Sprite");
}

// A scene of `levels` levels, each with a 12-point route and `walkers` prefab instances that
// reference the route: about levels * (walkers * 2 + 14) objects.
std::string makeScene(int levels, int walkers) {
  std::string s = R"({"format": 1,
  "curves": {"ease": {"keys": [[0, 0, 0, 0], [1, 1, 0, 0]]}},
  "images": {"Dot": {"tint": "#ffcc00"}},
  "prefabs": {"Walker": {"components": [
      {"type": "BenchWalker", "fields": {"pace": 0.5, "gap": [1, 3], "ease": "ease",
                                         "home": "..", "route": ["../Route/*"]}},
      {"type": "Sprite", "fields": {"image": "Dot", "color": [1, 1, 1, 1]}}],
    "children": [{"name": "Shadow"}]}},
  "objects": [)";
  for (int l = 0; l < levels; ++l) {
    if (l) s += ",";
    s += R"({"name": "Level)" + std::to_string(l) + R"(", "transform": {"position": [)" +
         std::to_string(l * 40) + R"(, 0, 0]}, "children": [{"name": "Route", "children": [)";
    for (int p = 0; p < 12; ++p) {
      if (p) s += ",";
      s += R"({"name": "P)" + std::to_string(p) + R"(", "transform": {"position": [)" +
           std::to_string(p) + R"(, 0, 1]}})";
    }
    s += R"(]}, {"prefab": "Walker", "count": )" + std::to_string(walkers) +
         R"(, "name": "W{i}", "overrides": [{"transform": {"position": [1, 0, 2]}}]}]})";
  }
  s += "]}";
  return s;
}

// Heap blocks taken and given back over the loads of a benchmark, per load (the scene's own
// teardown is outside the count).
struct HeapCount {
  std::uint64_t allocs = 0, frees = 0, loads = 0;
  std::uint64_t a0 = 0, f0 = 0;
  void begin() {
    a0 = test::allocations();
    f0 = test::frees();
  }
  void end() {
    allocs += test::allocations() - a0;
    frees += test::frees() - f0;
    ++loads;
  }
  void report(benchmark::State& state) const {
    const double n = loads ? static_cast<double>(loads) : 1.0;
    state.counters["allocs_per_load"] = static_cast<double>(allocs) / n;
    state.counters["frees_per_load"] = static_cast<double>(frees) / n;
  }
};

// Loads `text` once an iteration, counting the heap blocks of each load; the objects and the
// file's bytes as counters. False (the benchmark skipped) when the scene does not load.
bool measureLoads(benchmark::State& state, const std::string& text, const char* name,
                  const eng::SceneSetup& setup, std::size_t& objects) {
  HeapCount heap;
  for (auto _ : state) {
    heap.begin();
    auto r = eng::loadSceneText(text, name, setup);
    heap.end();
    if (!r.ok()) {
      state.SkipWithError(r.error().message.c_str());
      return false;
    }
    objects = r.value()->objectCount();
    benchmark::DoNotOptimize(r.value().get());
  }
  heap.report(state);
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["bytes"] = static_cast<double>(text.size());
  return true;
}

void BM_LoadScene(benchmark::State& state) {
  registerTypes();
  const std::string text = makeScene(static_cast<int>(state.range(0)), 40);
  std::size_t objects = 0;
  if (!measureLoads(state, text, "bench.json", eng::SceneSetup{}, objects)) return;
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(objects));
}
BENCHMARK(BM_LoadScene)->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMillisecond);

// The bundled scene (content/scene.json) as the game loads it: every component registered,
// sounds synthesised (silent output), physics on. The file is read once, outside the loop.
void BM_LoadBundledSceneText(benchmark::State& state) {
  eng::registerEngineComponents();
  game::registerGameComponents();
  std::ifstream in(CASHLAP_CONTENT_DIR "/scene.json", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  eng::Platform platform;  // in memory
  eng::SceneSetup setup;
  setup.prepare = [&platform](eng::Scene& s) {
    s.setPlatform(&platform);
    eng::AudioSystem::install(s, eng::AudioSystem::Output::Null);
    s.system<eng::PhysicsWorld>();
  };
  std::size_t objects = 0;
  measureLoads(state, text, CASHLAP_CONTENT_DIR "/scene.json", setup, objects);
}
BENCHMARK(BM_LoadBundledSceneText)->Unit(benchmark::kMillisecond);

// Instance names with many "{i}" marks: the name of every instance is built in one pass, so the
// time grows with the name's length, not with its square. The last size is over the name cap
// and is refused after the replacement.
void BM_InstanceNames(benchmark::State& state) {
  registerTypes();
  const auto marks = static_cast<std::size_t>(state.range(0));
  std::string name;
  for (std::size_t k = 0; k < marks; ++k) name += "{i}";
  const std::string text = R"({"format": 1, "prefabs": {"W": {}}, "objects": [)"
                           R"({"prefab": "W", "count": 4, "name": ")" +
                           name + R"("}]})";
  for (auto _ : state) {
    auto r = eng::loadSceneText(text, "names.json");
    benchmark::DoNotOptimize(r.ok());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_InstanceNames)->Arg(64)->Arg(300)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);

}  // namespace
