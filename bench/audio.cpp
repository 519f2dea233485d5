// Frame cost of the audio output, and a check that steady frames allocate nothing.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundSource.h"
#include "engine/audio/Synth.h"
#include "engine/scene/Scene.h"
#include "tests/support/AllocCounter.h"

namespace {

// Times one scene frame plus the rendering of its sound, with 32 sources sharing one short clip.
// The benchmark's argument is cast straight to the output kind.
void BM_AudioFrame(benchmark::State& state) {
  const auto output = static_cast<eng::AudioSystem::Output>(state.range(0));
  eng::Scene scene(1);
  auto& sys = eng::AudioSystem::install(scene, output, 48000);
  eng::SoundRecipe r;
  r.sampleRate = 22050;
  r.notes.resize(1);
  r.notes[0].duration = 0.3f;
  const auto clip = eng::synthesize(r);
  std::vector<eng::SoundSource*> sources;
  for (int i = 0; i < 32; ++i) {
    auto& s = scene.createObject("s").addComponent<eng::SoundSource>();
    s.setClip(clip.get());
    // Even sources loop and keep sounding until paused or stopped; odd ones run out after the 0.3
    // s note.
    s.setLoop(i % 2 == 0);
    sources.push_back(&s);
  }
  scene.awake();
  // 800 stereo frames are 1/60 s at 48000 Hz, the same span as the scene frame.
  std::vector<float> out(2 * 800);
  int frame = 0;
  auto oneFrame = [&] {
    // Every frame some sources start, pause, resume, stop or change volume.
    eng::SoundSource& s = *sources[static_cast<std::size_t>(frame % 32)];
    // 32 and 5 share no factor, so over 160 frames each source meets each of the five cases once.
    switch (frame % 5) {
      case 0:
        s.play();
        break;
      case 1:
        s.pause();
        break;
      case 2:
        s.unPause();
        break;
      case 3:
        s.setVolume(0.25f * static_cast<float>(frame % 4));
        break;
      case 4:
        if (frame % 3 == 0) s.stop();
        break;
    }
    scene.frame(1.f / 60.f);
    sys.renderLoopback(out.data(), 800);
    ++frame;
  };
  // With the `% 3` in the stop case the pattern repeats after 480 frames, so 600 cover all of it
  // before counting starts.
  for (int i = 0; i < 600; ++i) oneFrame();  // every voice the run needs is made by now
  const auto before = test::allocations();
  std::int64_t frames = 0;
  for (auto _ : state) {
    oneFrame();
    ++frames;
  }
  // The count spans the whole timed loop, so a rare allocation shows as a small fraction rather
  // than zero.
  state.counters["allocs/frame"] =
      frames ? static_cast<double>(test::allocations() - before) / static_cast<double>(frames) : 0;
  state.counters["voices"] = static_cast<double>(sys.voiceCount());
}
BENCHMARK(BM_AudioFrame)->Arg(0)->Arg(2)->ArgName("output");

}  // namespace
