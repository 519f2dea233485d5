/*
 * Plays one scripted sound scene on the device output and again on the null output, and demands
 * the same play state on every frame, with or without a sound card. Warnings reach a file-wide
 * list through a log sink, which a capture object installs at the start of a test and removes at
 * its end. A last test checks that installing audio twice in a scene keeps the first system.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Log.h"
#include "tests/support/TestScene.h"

namespace {

using eng::AudioSystem;
using eng::SoundClip;
using eng::SoundSource;

// File-wide because the sink is a plain function and has no object to keep its messages in.
std::vector<std::string> gWarnings;

void capture(eng::log::Level level, const char* message) {
  if (level <= eng::log::Level::Warn) gWarnings.emplace_back(message);
}

struct CaptureLog {
  CaptureLog() {
    gWarnings.clear();
    eng::log::setSink(&capture);
  }
  // As a destructor this also runs when an ASSERT leaves the test early, so the sink does not stay
  // on for later tests.
  ~CaptureLog() { eng::log::setSink(nullptr); }
};

using State = std::tuple<bool, bool, float, int>;  // playing, paused, position, plays

// A little scripted scene: a one-shot, a loop, a paused and resumed source, a clone.
std::vector<State> runScript(AudioSystem::Output output, bool* hadOutput) {
  test::TestScene ts;
  ts.dt = 1.f / 64.f;
  auto& sys = AudioSystem::install(ts.scene, output);
  if (hadOutput) *hadOutput = sys.hasOutput();
  // 11025 samples at 22050 per second last 0.5 s, which is 32 frames of 1/64 s.
  SoundClip clip(std::vector<float>(11025, 0.2f), 22050);
  auto& a = ts.add<SoundSource>("a");
  auto& b = ts.add<SoundSource>("b");
  a.setClip(&clip);
  b.setClip(&clip);
  b.setLoop(true);
  b.setPlayOnAwake(true);
  ts.awake();
  std::vector<State> trace;
  eng::ObjectId clone{};
  bool cloned = false;
  for (int f = 0; f < 128; ++f) {
    if (f == 2) a.play();
    if (f == 10) a.pause();
    if (f == 30) a.unPause();
    if (f == 40) b.setMute(true);
    if (f == 50) {
      auto& obj = ts.scene.clone(a.gameObject());
      obj.getComponent<SoundSource>()->play();
      clone = obj.id();
      cloned = true;
      // Removal is due one clip length later, about 32 frames on. From then the trace looks the
      // clone up by its id, since a kept reference would dangle.
      ts.scene.destroy(obj, clip.length());
    }
    if (f == 90) b.stop();
    ts.step();
    for (SoundSource* s : {&a, &b})
      trace.emplace_back(s->isPlaying(), s->isPaused(), s->playPosition(), int(s->plays()));
    // Borrows the first field to record whether the clone is alive; the other fields are filler.
    trace.emplace_back(cloned && ts.scene.alive(clone), false, 0.f, 0);
  }
  return trace;
}

TEST(AudioDeviceOutput, NoSoundCardWarnsOnceAndChangesNothingElse) {
  CaptureLog log;
  bool hadOutput = true;
  const auto withDevice = runScript(AudioSystem::Output::Device, &hadOutput);
  // Both branches are valid results, because the machine running the test may or may not have a
  // sound card.
  if (hadOutput) {
    EXPECT_TRUE(gWarnings.empty()) << gWarnings.front();
  } else {
    ASSERT_EQ(gWarnings.size(), 1u);
    EXPECT_NE(gWarnings[0].find("without sound"), std::string::npos) << gWarnings[0];
  }
  const auto warningsAfterDevice = gWarnings.size();
  const auto withNull = runScript(AudioSystem::Output::Null, nullptr);
  EXPECT_EQ(gWarnings.size(), warningsAfterDevice) << "the null output says nothing";
  // Positions are compared exactly, so they must not depend on the device's own timing.
  EXPECT_EQ(withDevice, withNull);
}

TEST(AudioDeviceOutput, InstallKeepsTheFirstSystem) {
  CaptureLog log;
  test::TestScene ts;
  auto& first = AudioSystem::install(ts.scene, AudioSystem::Output::Null);
  auto& second = AudioSystem::install(ts.scene, AudioSystem::Output::Device);
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(second.output(), AudioSystem::Output::Null);
  EXPECT_FALSE(second.hasOutput());
  EXPECT_TRUE(gWarnings.empty());
  // Room for two stereo frames.
  float out[4];
  EXPECT_FALSE(second.renderLoopback(out, 2));
}

}  // namespace
