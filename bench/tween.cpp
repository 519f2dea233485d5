// Frames with many tweens running on the tween library, and one-shot sounds on the audio
// manager; reports heap allocations per steady frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Scene.h"
#include "game/audio/AudioManager.h"
#include "game/tween/TransformAnimations.h"
#include "tests/support/AllocCounter.h"

namespace {

// Measures frame cost under two loads, each in a scene built in code: n objects with three
// unfinished tweens each, and a click sound started on every frame. Both set up their objects and
// components, call awake() once, then let the benchmark loop advance the scene in fixed 1/60 s
// frames. The tween run also counts heap allocations across its loop.
void BM_TweenFrames(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  eng::Scene scene;
  auto& lib = scene.createObject("Tanim").addComponent<game::TransformAnimations>();
  std::vector<eng::GameObject*> targets;
  for (int i = 0; i < n; ++i) {
    auto& o = scene.createObject("t");
    o.addComponent<eng::Sprite>();
    targets.push_back(&o);
  }
  scene.awake();
  // Long tweens, so that every frame below is a steady interpolation frame.
  for (eng::GameObject* o : targets) {
    lib.scaleDownObj(&o->transform(), eng::Vec3(2.f), 1e6f, "eo", 0.f);
    lib.makeObjMove(&o->transform(), eng::Vec3(1.f), "w", 1e6f, "l", 0.f);
    lib.changeColor(o->getComponent<eng::Sprite>(), eng::Color(0.f), 1e6f, "ei", 0.f);
  }
  // One frame runs before the count is taken, so that whatever the tweens' first frame allocates
  // stays out of allocs/frame.
  scene.frame(1.f / 60);
  const auto before = test::allocations();
  std::uint64_t frames = 0;
  for (auto _ : state) {
    scene.frame(1.f / 60);
    ++frames;
  }
  state.counters["allocs/frame"] =
      static_cast<double>(test::allocations() - before) / static_cast<double>(frames);
  state.counters["tweens"] = 3.0 * n;
  // An item is one tween advanced by one frame: with n = 100, ten frames make 3000 items.
  state.SetItemsProcessed(static_cast<std::int64_t>(frames) * 3 * n);
}
BENCHMARK(BM_TweenFrames)->Arg(10)->Arg(100)->Arg(1000);

void BM_OneShotSounds(benchmark::State& state) {
  eng::Scene scene;
  auto& mgr = scene.createObject("Audio").addComponent<game::AudioManager>();
  auto& temp = scene.createObject("audioTemp");
  temp.addComponent<eng::SoundSource>();
  mgr.audioTemp = &temp;
  mgr.ButtonClick = scene.assets().add(
      "click", std::make_unique<eng::SoundClip>(std::vector<float>(100, 0.f), 1000));  // 0.1 s
  scene.awake();
  for (auto _ : state) {
    // A click lasts 0.1 s, six frames of 1/60 s, so clicks started on successive frames overlap.
    mgr.ButtonSound();
    scene.frame(1.f / 60);
  }
  state.counters["live sources"] = static_cast<double>(mgr.playing().size());
}
BENCHMARK(BM_OneShotSounds);

}  // namespace
