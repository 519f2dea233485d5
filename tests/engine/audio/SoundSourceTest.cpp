/*
 * Checks when a sound source reports playing, paused or stopped, and how far into its clip it says
 * it is. Tables of timed operations drive the main test, which runs every script once per audio
 * output: it steps a test scene up to each time, applies the operation, then compares the reported
 * state and position. Smaller tests cover the volume limits, starting on awake, and what disabling
 * or destroying a source does. Time moves by explicit scene steps, so the expected numbers do not
 * depend on how fast the test runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "tests/support/TestScene.h"

namespace {

using eng::AudioSystem;
using eng::SoundClip;
using eng::SoundSource;

// One step of a script: at scene time `at`, do `op`, then the source must show this state.
struct Step {
  // Must not decrease within a script, because the runner only steps forward. Steps with equal
  // times run one after the other on the same frame.
  double at;
  const char* op;  // play pause unpause stop loop unloop clip noclip mute volume double half check
  bool playing;
  bool paused;
  // Seconds into the clip, not seconds since play. At pitch 2, 0.125 s on the scene clock gives
  // 0.25 here, and a loop wraps it: 1.25 s into a looping 0.5 s clip is 0.25.
  float position;
};

struct Script {
  // Becomes part of the generated test name, so it must be unique in the table and use only
  // letters, digits and underscores.
  const char* name;
  std::vector<Step> steps;
};

// Times are multiples of the frame (1/64 s), so the clock sums them exactly. The clip is 0.5 s.
const Script kScripts[] = {
    {"playsForTheClipsLength",
     {{0, "play", true, false, 0},
      {0.25, "check", true, false, 0.25f},
      {0.484375, "check", true, false, 0.484375f},
      {0.5, "check", false, false, 0.5f},
      {2, "check", false, false, 0.5f}}},
    {"loopPlaysUntilStop",
     {{0, "loop", false, false, 0},
      {0, "play", true, false, 0},
      {1.25, "check", true, false, 0.25f},
      {10.125, "check", true, false, 0.125f},
      {10.25, "stop", false, false, 0},
      {11, "check", false, false, 0}}},
    {"loopSwitchedOffEndsAtTheClipsLength",
     {{0, "loop", false, false, 0},
      {0, "play", true, false, 0},
      {0.25, "unloop", true, false, 0.25f},
      {0.5, "check", false, false, 0.5f}}},
    {"pauseFreezesAndUnPauseContinues",
     {{0, "play", true, false, 0},
      {0.125, "pause", false, true, 0.125f},
      {1, "check", false, true, 0.125f},
      {1, "unpause", true, false, 0.125f},
      {1.25, "check", true, false, 0.375f},
      {1.375, "check", false, false, 0.5f}}},
    {"playRestarts",
     {{0, "play", true, false, 0},
      {0.25, "play", true, false, 0},
      {0.625, "check", true, false, 0.375f},
      {0.75, "check", false, false, 0.5f}}},
    {"playOnAPausedSourceStartsOver",
     {{0, "play", true, false, 0},
      {0.125, "pause", false, true, 0.125f},
      {0.25, "play", true, false, 0},
      {0.5, "check", true, false, 0.25f}}},
    {"stopEndsPlayAndUnPauseDoesNotResume",
     {{0, "play", true, false, 0},
      {0.125, "stop", false, false, 0},
      {0.25, "unpause", false, false, 0},
      {0.25, "play", true, false, 0}}},
    {"pauseAfterTheEndStaysStopped",
     {{0, "play", true, false, 0},
      {0.75, "pause", false, false, 0},
      {0.75, "unpause", false, false, 0}}},
    {"noClipNeverPlays",
     {{0, "noclip", false, false, 0},
      {0, "play", false, false, 0},
      {0.125, "check", false, false, 0}}},
    {"setClipStops",
     {{0, "play", true, false, 0},
      {0.125, "clip", false, false, 0},
      {0.25, "play", true, false, 0}}},
    {"muteAndVolumeLeavePlayAlone",
     {{0, "play", true, false, 0},
      {0.125, "mute", true, false, 0.125f},
      {0.25, "volume", true, false, 0.25f},
      {0.5, "check", false, false, 0.5f}}},
    // Pitch is a playback rate: the clip runs through faster or slower on the scene clock too.
    {"doublePitchPlaysInHalfTheTime",
     {{0, "double", false, false, 0},
      {0, "play", true, false, 0},
      {0.125, "check", true, false, 0.25f},
      {0.25, "check", false, false, 0.5f}}},
    {"pitchChangedMidPlayKeepsThePlace",
     {{0, "play", true, false, 0},
      {0.125, "double", true, false, 0.125f},
      {0.25, "check", true, false, 0.375f},
      {0.3125, "check", false, false, 0.5f}}},
    {"pauseAtHalfPitch",
     {{0, "half", false, false, 0},
      {0, "play", true, false, 0},
      {0.25, "pause", false, true, 0.125f},
      {1, "unpause", true, false, 0.125f},
      {1.5, "check", true, false, 0.375f},
      {1.75, "check", false, false, 0.5f}}},
};

struct Case {
  // Points into kScripts, which outlives every test that uses it.
  const Script* script;
  AudioSystem::Output output;
};

std::string outputName(AudioSystem::Output o) {
  switch (o) {
    case AudioSystem::Output::Null:
      return "Null";
    case AudioSystem::Output::Device:
      return "Device";
    case AudioSystem::Output::Loopback:
      return "Loopback";
  }
  return "?";
}

class SoundSourceScriptTest : public ::testing::TestWithParam<Case> {};

// The play state lives on the scene clock: the same script gives the same states whatever the
// output (none, a real device or none found, the loopback renderer).
TEST_P(SoundSourceScriptTest, StateFollowsTheSceneClock) {
  const Case c = GetParam();
  test::TestScene ts;
  // A power of two fraction is exact in binary, so adding it up frame after frame brings no
  // rounding drift.
  ts.dt = 1.f / 64.f;
  AudioSystem::install(ts.scene, c.output, 48000);
  SoundClip clip(std::vector<float>(11025, 0.1f), 22050);  // 0.5 s
  // Lasts 1 s, so a script that swaps clips also changes the length.
  SoundClip other(std::vector<float>(22050, 0.1f), 22050);
  auto& src = ts.add<SoundSource>("src");
  src.setClip(&clip);
  ts.awake();
  // One scene frame at 48000 Hz is 48000 / 64 = 750 sample frames, with two floats for each.
  std::vector<float> sink(2 * 750);
  for (const Step& st : c.script->steps) {
    // The small margin keeps rounding from causing one extra frame when the clock has in effect
    // reached the step's time.
    while (ts.now() + 1e-9 < st.at) {
      ts.step();
      // The loopback output is pulled by the test itself, one scene frame of audio per step, so
      // rendering keeps pace with the clock.
      if (c.output == AudioSystem::Output::Loopback)
        ts.scene.findSystem<AudioSystem>()->renderLoopback(sink.data(), 750);
    }
    // As a std::string, == compares the text; on the raw pointers it would compare addresses. An
    // op that matches no branch has to be "check", otherwise the assertion ends the test.
    const std::string op = st.op;
    if (op == "play")
      src.play();
    else if (op == "pause")
      src.pause();
    else if (op == "unpause")
      src.unPause();
    else if (op == "stop")
      src.stop();
    else if (op == "loop")
      src.setLoop(true);
    else if (op == "unloop")
      src.setLoop(false);
    else if (op == "clip")
      src.setClip(&other);
    else if (op == "noclip")
      src.setClip(nullptr);
    else if (op == "mute")
      src.setMute(true);
    else if (op == "volume")
      src.setVolume(0.2f);
    else if (op == "double")
      src.setPitch(2.f);
    else if (op == "half")
      src.setPitch(0.5f);
    else
      ASSERT_EQ(op, "check");
    // Names the script, time and operation in a failure, since the expectations below are shared
    // by all steps.
    SCOPED_TRACE(std::string(c.script->name) + " at " + std::to_string(st.at) + " after " + op);
    EXPECT_EQ(src.isPlaying(), st.playing);
    EXPECT_EQ(src.isPaused(), st.paused);
    EXPECT_NEAR(src.playPosition(), st.position, 1e-4);
  }
}

std::vector<Case> allCases() {
  std::vector<Case> out;
  // The inner loop has to bind by reference: the address of s is stored, and a copy would be gone
  // after its iteration.
  for (auto o :
       {AudioSystem::Output::Null, AudioSystem::Output::Device, AudioSystem::Output::Loopback})
    for (const Script& s : kScripts) out.push_back({&s, o});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Table, SoundSourceScriptTest, ::testing::ValuesIn(allCases()),
                         [](const auto& row) {
                           // Joins both parts so that each pair gets its own name, such as
                           // Loopback_playRestarts.
                           return outputName(row.param.output) + "_" + row.param.script->name;
                         });

TEST(SoundSource, VolumeIsHeldInRange) {
  struct {
    float in, out;
  } cases[] = {{0.3f, 0.3f},
               {0.f, 0.f},
               {1.f, 1.f},
               {-0.5f, 0.f},
               {1.5f, 1.f},
               {std::numeric_limits<float>::quiet_NaN(), 0.f},
               {std::numeric_limits<float>::infinity(), 1.f}};
  test::TestScene ts;
  auto& src = ts.add<SoundSource>("src");
  for (auto c : cases) {
    // Out of range values go to the nearest limit, infinity included. NaN has no nearest limit and
    // is expected to give 0, so it never reaches the stored volume.
    src.setVolume(c.in);
    EXPECT_EQ(src.volume(), c.out) << c.in;
  }
}

TEST(SoundSource, PlayOnAwakeStartsWithTheFirstFrame) {
  test::TestScene ts;
  AudioSystem::install(ts.scene, AudioSystem::Output::Null);
  SoundClip clip(std::vector<float>(22050, 0.1f), 22050);
  auto& src = ts.add<SoundSource>("src");
  src.setClip(&clip);
  src.setPlayOnAwake(true);
  ts.awake();
  // Awake alone must not start the sound; the first step does. The clip is 1 s long, so it should
  // still be playing when checked after that step.
  EXPECT_FALSE(src.isPlaying());
  ts.step();
  EXPECT_TRUE(src.isPlaying());
}

TEST(SoundSource, DisablingStopsAndDestroyingUnregisters) {
  test::TestScene ts;
  auto& sys = AudioSystem::install(ts.scene, AudioSystem::Output::Null);
  SoundClip clip(std::vector<float>(22050, 0.1f), 22050);
  auto& src = ts.add<SoundSource>("src");
  src.setClip(&clip);
  // Cloned before awake, so both objects wake together and both are counted below.
  auto& clone = ts.scene.clone(src.gameObject());
  ts.awake();
  EXPECT_EQ(sys.sourceCount(), 2u);
  src.play();
  // The stop has to show at once, with no step in between.
  src.gameObject().setActive(false);
  EXPECT_FALSE(src.isPlaying());
  ts.scene.destroy(clone);
  // The count is read only after a frame has passed since the destroy call. The one source left is
  // the inactive one: disabling stops it but keeps it registered.
  ts.step();
  EXPECT_EQ(sys.sourceCount(), 1u);
}

}  // namespace
