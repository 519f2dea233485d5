// Looping clips: played back to back with themselves they join without a click or a dip.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/Synth.h"

namespace {

using eng::SoundRecipe;
using eng::SynthNote;

constexpr int kRate = 22050;

SynthNote held(SynthNote::Wave wave, float hz, float seconds) {
  SynthNote n;
  n.wave = wave;
  n.duration = seconds;
  n.startHz = n.endHz = hz;
  n.volume = 0.5f;
  n.attack = n.decay = n.release = 0.f;
  n.sustain = 1.f;
  return n;
}

// The largest sample-to-sample step inside the clip, and the one across the seam (last sample
// to first, as a looping source plays it).
struct Steps {
  float inside = 0.f;
  float seam = 0.f;
};
Steps steps(const std::vector<float>& s) {
  Steps st;
  for (std::size_t i = 1; i < s.size(); ++i)
    st.inside = std::max(st.inside, std::fabs(s[i] - s[i - 1]));
  st.seam = std::fabs(s.front() - s.back());
  return st;
}

double rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / double(to - from));
}

struct LoopCase {
  const char* name;
  std::function<SoundRecipe()> make;
};

class SynthLoopTest : public ::testing::TestWithParam<LoopCase> {};

TEST_P(SynthLoopTest, SeamIsNoStepLargerThanTheClipsOwn) {
  SoundRecipe r = GetParam().make();
  r.sampleRate = kRate;
  r.loop = true;
  ASSERT_EQ(eng::validateRecipe(r), "");
  const auto clip = eng::synthesize(r);
  const auto& s = clip->samples();
  ASSERT_GT(s.size(), 1000u);
  const Steps st = steps(s);
  EXPECT_GT(st.inside, 0.f);
  EXPECT_LE(st.seam, st.inside) << GetParam().name;
  // The loudness goes on through the cross-fade at the start: no dip, no swell.
  const auto fade = static_cast<std::size_t>(0.03 * kRate);
  const double start = rms(s, 0, fade);
  const double body = rms(s, fade, s.size());
  EXPECT_NEAR(start / body, 1.0, 0.15) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SynthLoopTest,
    ::testing::Values(
        // Pitch and vibrato that do not fit the clip a whole number of times.
        LoopCase{"held sine with vibrato",
                 [] {
                   SoundRecipe r;
                   SynthNote n = held(SynthNote::Wave::Sine, 441.3f, 0.5f);
                   n.vibratoHz = 5.3f;
                   n.vibratoDepth = 0.5f;
                   r.notes = {n};
                   return r;
                 }},
        // A soft engine: a low-passed saw with some noise, and a brown rumble under it.
        LoopCase{"filtered saw and brown noise",
                 [] {
                   SoundRecipe r;
                   SynthNote saw = held(SynthNote::Wave::Saw, 73.f, 0.6f);
                   saw.filter = SynthNote::Filter::LowPass;
                   saw.cutoffHz = 400.f;
                   saw.noise = 0.1f;
                   SynthNote rumble = held(SynthNote::Wave::Brown, 100.f, 0.6f);
                   rumble.volume = 0.3f;
                   r.notes = {saw, rumble};
                   return r;
                 }},
        // A held note with a slow attack: held notes have no envelope edges.
        LoopCase{"held note with an attack",
                 [] {
                   SoundRecipe r;
                   SynthNote n = held(SynthNote::Wave::Triangle, 110.f, 0.8f);
                   n.attack = 0.2f;
                   n.sustain = 0.8f;
                   r.notes = {n};
                   return r;
                 }},
        // A pattern whose last note rings past the clip's end, over a held pad.
        LoopCase{"tail over the end",
                 [] {
                   SoundRecipe r;
                   r.duration = 1.f;
                   SynthNote pad = held(SynthNote::Wave::Sine, 220.f, 1.f);
                   pad.volume = 0.3f;
                   SynthNote late = held(SynthNote::Wave::Sine, 330.f, 0.5f);
                   late.start = 0.7f;
                   late.volume = 0.3f;
                   late.release = 0.3f;
                   r.notes = {pad, late};
                   return r;
                 }}),
    [](const auto& row) { return "case" + std::to_string(row.index); });

TEST(SynthLoop, LateTailIsFoldedIntoTheBeginning) {
  SoundRecipe r;
  r.sampleRate = kRate;
  r.duration = 1.f;
  SynthNote late = held(SynthNote::Wave::Sine, 500.f, 0.6f);
  late.start = 0.8f;  // rings 0.4 s past the end
  late.release = 0.1f;
  r.notes = {late};
  const auto plain = eng::synthesize(r);
  r.loop = true;
  const auto looped = eng::synthesize(r);
  ASSERT_EQ(plain->samples().size(), looped->samples().size());
  const auto& p = plain->samples();
  const auto& l = looped->samples();
  const auto at = [](double t) { return static_cast<std::size_t>(t * kRate); };
  // A plain clip cuts the note at the end; a looping one plays the rest of it at the start,
  // as an endless loop would.
  EXPECT_EQ(rms(p, 0, at(0.3)), 0.0);
  EXPECT_GT(rms(l, 0, at(0.2)), 0.3);
  EXPECT_EQ(rms(l, at(0.45), at(0.75)), 0.0);  // the tail has ended, the note not yet begun
  // The part inside the clip is unchanged.
  for (std::size_t i = at(0.8); i < l.size(); i += 37) ASSERT_EQ(l[i], p[i]) << i;
}

TEST(SynthLoop, HeldPitchIsRoundedToWholeCyclesOfTheClip) {
  SoundRecipe r;
  r.sampleRate = 44100;
  r.loop = true;
  r.notes = {held(SynthNote::Wave::Sine, 441.3f, 0.5f)};  // 220.65 cycles in 0.5 s
  const auto clip = eng::synthesize(r);
  const auto& s = clip->samples();
  // The pitch from the first and last rising zero crossings past the cross-fade.
  double first = -1, last = -1;
  int cycles = -1;
  for (std::size_t i = 44100 / 20; i < s.size(); ++i)
    if (s[i - 1] < 0.f && s[i] >= 0.f) {
      const double t = (double(i - 1) + s[i - 1] / double(s[i - 1] - s[i])) / 44100.0;
      if (first < 0) first = t;
      last = t;
      ++cycles;
    }
  ASSERT_GT(cycles, 100);
  // 221 whole cycles in 0.5 s: 442 Hz.
  EXPECT_NEAR(cycles / (last - first), 442.0, 0.1);
}

TEST(SynthLoop, PlainClipKeepsItsEdges) {
  // Without `loop` nothing changes: a note covering the whole clip still fades in and out.
  SoundRecipe r;
  r.sampleRate = kRate;
  SynthNote n = held(SynthNote::Wave::Square, 200.f, 0.5f);
  n.attack = 0.1f;
  r.notes = {n};
  const auto clip = eng::synthesize(r);
  const auto& s = clip->samples();
  EXPECT_LT(std::fabs(s.front()), 0.02f);
  EXPECT_LT(std::fabs(s.back()), 0.02f);
  EXPECT_LT(rms(s, 0, kRate / 50), 0.5 * rms(s, kRate / 5, s.size()));
}

}  // namespace
