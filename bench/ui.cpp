// The UI without GL: baking the bundled font's atlas, building the draw list of the bundled
// HUD (start screen up) with its text, and hit-testing a press on it. Reports the time of each
// and the heap allocations per iteration after a warm-up.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/AllocCounter.h"
#include "engine/audio/AudioSystem.h"
#include "engine/load/EngineComponents.h"
#include "engine/load/SceneLoader.h"
#include "engine/platform/Platform.h"
#include "engine/render/Font.h"
#include "engine/render/UiDrawList.h"
#include "engine/render/UiInput.h"
#include "engine/scene/Scene.h"
#include "game/GameComponents.h"

namespace {

// Times three pieces of UI work on the bundled content: loading the font, turning the loaded scene
// into quads, and finding the button under a point. The last two build a Hud before their timed
// loop and give up with an error if a part they need did not load.
const std::string kFont = std::string(CASHLAP_CONTENT_DIR) + "/fonts/DejaVuSans-Bold.ttf";

// A failed load leaves its pointer null, so users test it first. The platform is declared before
// the scene because members are destroyed in reverse order: the scene, which is given the
// platform's address, must go first. That address also means a Hud must stay where it was built.
struct Hud {
  eng::Platform platform;
  std::unique_ptr<eng::Scene> scene;
  std::unique_ptr<eng::Font> font;
  Hud() {
    // The component types are registered before the load, which has to create the ones the scene
    // file names.
    eng::registerEngineComponents();
    game::registerGameComponents();
    eng::SceneSetup setup;
    setup.prepare = [this](eng::Scene& s) {
      s.setPlatform(&platform);
      s.trace().toMemory(false);
      eng::AudioSystem::install(s, eng::AudioSystem::Output::Null);
    };
    auto loaded = eng::loadSceneFile(CASHLAP_CONTENT_DIR "/scene.json", setup);
    if (loaded) scene = std::move(*loaded);
    auto f = eng::Font::load(kFont);
    if (f) font = std::move(*f);
  }
};

void BM_FontBake(benchmark::State& state) {
  for (auto _ : state) {
    auto f = eng::Font::load(kFont);
    if (!f) state.SkipWithError(f.error().message.c_str());
    benchmark::DoNotOptimize(f);
  }
}
BENCHMARK(BM_FontBake)->Unit(benchmark::kMillisecond);

void BM_DrawListBuild(benchmark::State& state) {
  Hud hud;
  if (!hud.scene || !hud.font) {
    state.SkipWithError("the bundled scene or font did not load");
    return;
  }
  eng::UiDrawList list;
  // This untimed build lets the list grow any storage it keeps, so the count below shows what a
  // repeated build still allocates.
  list.build(*hud.scene, hud.font.get());
  const auto before = bench::allocations();
  std::int64_t n = 0;
  for (auto _ : state) {
    list.build(*hud.scene, hud.font.get());
    benchmark::DoNotOptimize(list.quads().data());
    ++n;
  }
  state.counters["quads"] = static_cast<double>(list.quads().size());
  state.counters["allocs/iter"] =
      static_cast<double>(bench::allocations() - before) / static_cast<double>(n);
}
BENCHMARK(BM_DrawListBuild)->Unit(benchmark::kMicrosecond);

void BM_HitTest(benchmark::State& state) {
  Hud hud;
  if (!hud.scene) {
    state.SkipWithError("the bundled scene did not load");
    return;
  }
  const auto before = bench::allocations();
  std::int64_t n = 0;
  for (auto _ : state) {
    // No frame runs between calls, so each one tests the same point against the scene as loaded.
    benchmark::DoNotOptimize(eng::UiInput::buttonAt(*hud.scene, {270.f, 420.f}));
    ++n;
  }
  state.counters["allocs/iter"] =
      static_cast<double>(bench::allocations() - before) / static_cast<double>(n);
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);

}  // namespace
