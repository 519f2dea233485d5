#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/audio/Synth.h"
#include "tests/support/TestScene.h"

namespace {

using eng::AudioSystem;
using eng::SoundClip;
using eng::SoundSource;

constexpr int kRate = 48000;
constexpr int kFramesPerStep = 750;  // one scene frame of 1/64 s
// A property change reaches the mixer at its next update (tens of ms of samples later), so
// every measure skips this long after a change.
constexpr double kSettle = 0.1;

// A scene with a loopback output, stepped in lock-step with the renderer.
struct Listening {
  test::TestScene ts;
  AudioSystem* sys = nullptr;
  std::vector<float> left;  // everything rendered so far (left channel)
  std::vector<float> chunk = std::vector<float>(2 * kFramesPerStep);

  Listening() {
    ts.dt = 1.f / 64.f;
    sys = &AudioSystem::install(ts.scene, AudioSystem::Output::Loopback, kRate);
    left.reserve(kRate * 20);
  }
  SoundSource& source(SoundClip& clip, const char* name = "src") {
    auto& s = ts.add<SoundSource>(name);
    s.setClip(&clip);
    return s;
  }
  /// Runs frames and renders their audio for `seconds`.
  void run(double seconds) {
    ts.awake();
    const double end = ts.now() + seconds - 1e-9;
    while (ts.now() < end) {
      ts.step();
      ASSERT_TRUE(sys->renderLoopback(chunk.data(), kFramesPerStep));
      for (int i = 0; i < kFramesPerStep; ++i) left.push_back(chunk[2 * i]);
    }
  }
  /// RMS of the left channel between two scene times.
  double rms(double from, double to) const {
    const auto a = static_cast<std::size_t>(from * kRate);
    const auto b = std::min(left.size(), static_cast<std::size_t>(to * kRate));
    double sum = 0;
    for (std::size_t i = a; i < b; ++i) sum += double(left[i]) * left[i];
    return b > a ? std::sqrt(sum / double(b - a)) : 0.0;
  }
  /// RMS over the part of the last `seconds` that is past the settling time.
  double rmsOfLast(double seconds) const {
    const double now = ts.now();
    return rms(now - seconds + kSettle, now);
  }
};

// A steady tone, so that a loudness is one number.
std::unique_ptr<SoundClip> tone(float seconds, float hz = 440.f) {
  eng::SoundRecipe r;
  r.sampleRate = kRate;
  eng::SynthNote n;
  n.duration = seconds;
  n.startHz = n.endHz = hz;
  n.volume = 0.5f;
  n.attack = n.decay = n.release = 0.f;
  n.sustain = 1.f;
  r.notes = {n};
  return eng::synthesize(r);
}

void report(const char* what, double value) {
  std::printf("  [rms] %-34s %.5f\n", what, value);
}

class AudioLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!l.sys->hasOutput()) GTEST_SKIP() << "no loopback renderer in this audio library";
  }
  Listening l;
};

TEST_F(AudioLoopback, HalfVolumeIsHalfAsLoud) {
  auto clip = tone(4.f);
  auto& src = l.source(*clip);
  src.setLoop(true);
  l.run(0.1);
  src.play();
  l.run(0.5);
  const double full = l.rmsOfLast(0.5);
  src.setVolume(0.5f);
  l.run(0.5);
  const double half = l.rmsOfLast(0.5);
  report("full volume", full);
  report("half volume", half);
  report("ratio", half / full);
  EXPECT_GT(full, 0.1);
  EXPECT_NEAR(half / full, 0.5, 0.05);
}

TEST_F(AudioLoopback, MutedSourceIsSilentAndUnmutes) {
  auto clip = tone(4.f);
  auto& src = l.source(*clip);
  src.setLoop(true);
  src.play();
  l.run(0.5);
  const double before = l.rmsOfLast(0.5);
  src.setMute(true);
  l.run(0.5);
  const double muted = l.rmsOfLast(0.5);
  src.setMute(false);
  l.run(0.5);
  const double after = l.rmsOfLast(0.5);
  report("before mute", before);
  report("muted", muted);
  report("unmuted", after);
  EXPECT_GT(before, 0.1);
  EXPECT_LT(muted, 1e-5);
  EXPECT_NEAR(after / before, 1.0, 0.05);
  EXPECT_TRUE(src.isPlaying());  // muting never changes the play state
}

TEST_F(AudioLoopback, PausedSourceIsSilentAndResumes) {
  auto clip = tone(1.f);
  auto& src = l.source(*clip);
  src.play();
  l.run(0.375);
  const double playing = l.rmsOfLast(0.375);
  src.pause();
  l.run(1.0);  // far longer than what is left of the clip
  const double paused = l.rmsOfLast(1.0);
  src.unPause();
  l.run(0.5);  // the rest of the clip (0.625 s) is still to come
  const double resumed = l.rmsOfLast(0.5);
  l.run(0.5);
  const double over = l.rmsOfLast(0.25);
  report("playing", playing);
  report("paused", paused);
  report("resumed", resumed);
  report("after the clip's end", over);
  EXPECT_GT(playing, 0.1);
  EXPECT_LT(paused, 1e-5);
  EXPECT_NEAR(resumed / playing, 1.0, 0.05);
  EXPECT_LT(over, 1e-5);
  EXPECT_FALSE(src.isPlaying());
}

TEST_F(AudioLoopback, AppPauseFreezesTheSoundingVoicesAndResumesOnlyThose) {
  // The app is away: no frames run, but the device goes on mixing in real time.
  auto listen = [&](double seconds) {
    std::vector<float> chunk(2 * kFramesPerStep);
    double sum = 0;
    std::size_t n = 0;
    const int steps = static_cast<int>(seconds * kRate / kFramesPerStep);
    const int settle = static_cast<int>(kSettle * kRate / kFramesPerStep);
    for (int i = 0; i < steps; ++i) {
      EXPECT_TRUE(l.sys->renderLoopback(chunk.data(), kFramesPerStep));
      if (i < settle) continue;
      for (int k = 0; k < kFramesPerStep; ++k, ++n) sum += double(chunk[2 * k]) * chunk[2 * k];
    }
    return n ? std::sqrt(sum / double(n)) : 0.0;
  };
  auto clip = tone(1.f);
  auto& a = l.source(*clip, "a");
  auto& b = l.source(*clip, "b");
  a.play();
  b.play();
  l.run(0.25);
  b.pause();  // paused by the game: the app's resume must not start it
  l.run(0.25);
  const double before = l.rmsOfLast(0.25);
  l.sys->setAppPaused(true);
  l.sys->setAppPaused(true);        // twice is once
  const double away = listen(1.0);  // longer than what is left of the clip
  l.sys->setAppPaused(false);
  const double back = listen(0.4);  // 0.5 s of the clip were still to come
  report("one source sounding", before);
  report("app paused", away);
  report("app resumed", back);
  EXPECT_GT(before, 0.1);
  EXPECT_LT(away, 1e-5);
  EXPECT_NEAR(back / before, 1.0, 0.05);  // one source, not two
  EXPECT_TRUE(a.isPlaying());
  EXPECT_TRUE(b.isPaused());
}

TEST_F(AudioLoopback, StoppedSourceIsSilentAndGivesItsVoiceBack) {
  auto clip = tone(4.f);
  auto& src = l.source(*clip);
  src.play();
  l.run(0.5);
  const double playing = l.rmsOfLast(0.5);
  EXPECT_EQ(l.sys->voicesInUse(), 1u);
  src.stop();
  l.run(0.5);
  const double stopped = l.rmsOfLast(0.5);
  report("before stop", playing);
  report("stopped", stopped);
  EXPECT_GT(playing, 0.1);
  EXPECT_LT(stopped, 1e-5);
  EXPECT_EQ(l.sys->voicesInUse(), 0u);
}

TEST_F(AudioLoopback, LoopingSourceKeepsSoundingPastItsClip) {
  auto clip = tone(0.25f);
  auto& looping = l.source(*clip, "looping");
  looping.setLoop(true);
  looping.play();
  l.run(2.0);
  const double lateLoop = l.rms(1.5, 2.0);
  looping.stop();
  l.run(0.5);
  const double afterStop = l.rmsOfLast(0.5);
  // The same clip once, not looping: silent after its 0.25 s.
  auto& once = l.source(*clip, "once");
  once.play();
  l.run(0.75);
  const double onceLate = l.rmsOfLast(0.5);
  report("looping, 6x past the clip's end", lateLoop);
  report("looping, stopped", afterStop);
  report("one-shot, after its end", onceLate);
  EXPECT_GT(lateLoop, 0.1);
  EXPECT_LT(afterStop, 1e-5);
  EXPECT_LT(onceLate, 1e-5);
}

TEST_F(AudioLoopback, PlayAgainRestartsTheClip) {
  auto clip = tone(0.5f);
  auto& src = l.source(*clip);
  src.play();
  l.run(0.375);
  src.play();  // from the top: sounds until 0.875
  l.run(0.375);
  const double pastFirstEnd = l.rms(0.55 + kSettle / 2, 0.75);
  l.run(0.5);
  const double pastSecondEnd = l.rms(0.875 + kSettle, 1.25);
  report("restarted, past the first end", pastFirstEnd);
  report("past the second end", pastSecondEnd);
  EXPECT_GT(pastFirstEnd, 0.1);
  EXPECT_LT(pastSecondEnd, 1e-5);
}

TEST_F(AudioLoopback, ChangingTheClipPlaysTheNewOne) {
  auto low = tone(4.f, 200.f);
  auto high = tone(4.f, 1000.f);
  auto& src = l.source(*low);
  src.play();
  l.run(0.5);
  src.setClip(high.get());
  src.play();
  l.run(0.5);
  // Count rising zero crossings over the settled part: 1000 Hz, not 200 Hz.
  const auto a = static_cast<std::size_t>((0.5 + kSettle) * kRate);
  const auto b = static_cast<std::size_t>(1.0 * kRate);
  int crossings = 0;
  for (std::size_t i = a + 1; i < b; ++i)
    if (l.left[i - 1] < 0.f && l.left[i] >= 0.f) ++crossings;
  EXPECT_NEAR(crossings / ((b - a) / double(kRate)), 1000.0, 10.0);
}

TEST_F(AudioLoopback, OneShotClonesReuseTheirVoices) {
  auto clip = tone(0.125f);
  auto& tmpl = l.source(*clip, "template");
  l.run(0.1);
  // Forty one-shots, a new one every 0.1 s, each destroyed after its clip: a handful of voices
  // serve them all.
  for (int i = 0; i < 40; ++i) {
    auto& obj = l.ts.scene.clone(tmpl.gameObject());
    obj.getComponent<SoundSource>()->play();
    l.ts.scene.destroy(obj, clip->length());
    l.run(0.1);
  }
  const double busy = l.rmsOfLast(4.0);
  l.run(0.5);
  EXPECT_LE(l.sys->voiceCount(), 3u);
  EXPECT_EQ(l.sys->voicesInUse(), 0u);
  EXPECT_EQ(l.sys->sourceCount(), 1u);
  EXPECT_GT(busy, 0.05);
  EXPECT_LT(l.rmsOfLast(0.5), 1e-5);
}

TEST(AudioLoopbackSystems, TwoScenesRenderIndependently) {
  Listening a, b;
  if (!a.sys->hasOutput() || !b.sys->hasOutput()) GTEST_SKIP() << "no loopback renderer";
  auto clip = tone(4.f);
  auto& sa = a.source(*clip);
  sa.setLoop(true);
  sa.play();
  a.run(0.5);
  b.run(0.5);
  EXPECT_GT(a.rmsOfLast(0.5), 0.1);
  EXPECT_LT(b.rmsOfLast(0.5), 1e-6);
}

}  // namespace
