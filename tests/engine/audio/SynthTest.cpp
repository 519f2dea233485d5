/*
 * Tests the sound synthesizer by rendering small recipes and measuring the samples that come back.
 * Helpers build plain notes and recipes, and measure pitch by counting zero crossings and loudness
 * by finding the peak. The rendering tests cover clip length, pitch, envelope, clipping, mixing
 * and repeats, with exact comparison where two renderings must agree sample for sample. The
 * validation tests start from a recipe known to be good, spoil it in one way and expect one exact
 * message and an empty clip.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/audio/Synth.h"

namespace {

using eng::SoundRecipe;
using eng::SynthNote;

// A steady note with a flat envelope at half volume, low enough that the soft clipping leaves it
// alone. Tests start from it and change only what they measure, so a new default here would shift
// many of their expected numbers.
SynthNote tone(float hz, float start, float duration) {
  SynthNote n;
  n.start = start;
  n.duration = duration;
  n.startHz = n.endHz = hz;
  n.attack = 0.f;
  n.decay = 0.f;
  n.sustain = 1.f;
  n.release = 0.f;
  n.volume = 0.5f;
  return n;
}

// Leaves duration, repeat and period at their defaults, so the clip ends with its latest ending
// note unless a test sets them. Tests that measure pitch or timing closely pass 44100 for finer
// resolution.
SoundRecipe recipeOf(std::vector<SynthNote> notes, int rate = 22050) {
  SoundRecipe r;
  r.sampleRate = rate;
  r.notes = std::move(notes);
  return r;
}

// Rising zero crossings in samples [from, to).
int risingCrossings(const std::vector<float>& s, std::size_t from, std::size_t to) {
  // Dividing the count by the window's length in seconds gives the pitch in Hz. A crossing between
  // samples from - 1 and from belongs to this window, so windows that touch never count one twice.
  int n = 0;
  // Starts at 1 at the earliest because the body reads the sample before i.
  for (std::size_t i = std::max<std::size_t>(from, 1); i < to && i < s.size(); ++i)
    if (s[i - 1] < 0.f && s[i] >= 0.f) ++n;
  return n;
}

// Gives 0 for an empty range and cuts a range that runs past the end. A NaN sample goes unnoticed,
// since std::max keeps p when the comparison is false; the loud mix test therefore checks for
// finite values itself.
float peakIn(const std::vector<float>& s, std::size_t from, std::size_t to) {
  float p = 0.f;
  for (std::size_t i = from; i < to && i < s.size(); ++i) p = std::max(p, std::fabs(s[i]));
  return p;
}

TEST(Synth, SameRecipeGivesIdenticalSamples) {
  SynthNote a = tone(300.f, 0.f, 0.4f);
  a.wave = SynthNote::Wave::Square;
  // Noise in both notes, together with a repeat, makes this more than a check of plain arithmetic:
  // the noise has to come out the same on each call.
  a.noise = 0.3f;
  a.vibratoHz = 6.f;
  a.vibratoDepth = 0.5f;
  SynthNote b = tone(80.f, 0.1f, 0.3f);
  b.wave = SynthNote::Wave::Noise;
  b.endHz = 4000.f;
  SoundRecipe r = recipeOf({a, b});
  r.repeat = 2;
  const auto first = eng::synthesize(r);
  const auto second = eng::synthesize(r);
  // Two empty clips would compare equal, so emptiness is ruled out first.
  ASSERT_FALSE(first->samples().empty());
  EXPECT_EQ(first->samples(), second->samples());
  // The noise is really there: the two layers are not silent or constant.
  EXPECT_GT(peakIn(first->samples(), 0, first->samples().size()), 0.2f);
}

struct LengthCase {
  // Used in failure messages only. It has spaces and commas, which test names may not contain, so
  // the tests are named by row index.
  const char* name;
  // Called twice per test, for the direct and for the deferred clip, so it must build the same
  // recipe each time.
  std::function<SoundRecipe()> make;
  float seconds;
};

class SynthLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(SynthLengthTest, ClipLengthFollowsTheRecipe) {
  const LengthCase& c = GetParam();
  const auto clip = eng::synthesize(c.make());
  // Allows one sample at 22050 Hz, as a length in seconds need not fall on a whole sample.
  EXPECT_NEAR(clip->length(), c.seconds, 1.0 / 22050) << c.name;
  // Deferred, the clip has the same length before its samples exist, and the same samples.
  const auto later = eng::synthesizeLater(c.make());
  // The order of these checks matters. Length and sample count are asked for while the clip is
  // still not ready; the later call to samples() produces the data, and only then must ready() be
  // true.
  EXPECT_FALSE(later->ready()) << c.name;
  EXPECT_EQ(later->length(), clip->length()) << c.name;
  EXPECT_EQ(later->sampleCount(), clip->samples().size()) << c.name;
  EXPECT_EQ(later->samples(), clip->samples()) << c.name;
  EXPECT_TRUE(later->ready()) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SynthLengthTest,
    ::testing::Values(LengthCase{"end of the last note",
                                 [] {
                                   // The second note ends last, at 0.5 + 0.25 = 0.75 s.
                                   return recipeOf({tone(440, 0, 0.2f), tone(220, 0.5f, 0.25f)});
                                 },
                                 0.75f},
                      LengthCase{"the longest note, not the last one",
                                 [] {
                                   // The first note ends at 1 s, the second already at 0.3 s, so
                                   // the latest end counts and not the order in the list.
                                   return recipeOf({tone(440, 0, 1.f), tone(220, 0.2f, 0.1f)});
                                 },
                                 1.f},
                      LengthCase{"explicit duration cuts notes",
                                 [] {
                                   auto r = recipeOf({tone(440, 0, 1.f)});
                                   r.duration = 0.3f;
                                   return r;
                                 },
                                 0.3f},
                      LengthCase{"explicit duration pads with silence",
                                 [] {
                                   auto r = recipeOf({tone(440, 0, 0.1f)});
                                   r.duration = 2.f;
                                   return r;
                                 },
                                 2.f},
                      LengthCase{"repeats at the pattern's length",
                                 [] {
                                   auto r = recipeOf({tone(440, 0, 0.25f)});
                                   // With no period set, each repeat follows directly on the one
                                   // before: 4 * 0.25 = 1 s.
                                   r.repeat = 4;
                                   return r;
                                 },
                                 1.f},
                      LengthCase{"repeats at a given period",
                                 [] {
                                   auto r = recipeOf({tone(440, 0, 0.2f)});
                                   r.repeat = 3;
                                   // The repeats start at 0, 0.5 and 1 s and the last one sounds
                                   // for 0.2 s, giving 1.2 s. The gap after the last repeat is not
                                   // part of the clip.
                                   r.period = 0.5f;
                                   return r;
                                 },
                                 1.2f}),
    [](const auto& row) { return "case" + std::to_string(row.index); });

TEST(Synth, PureSineCrossesZeroAtItsPitch) {
  SoundRecipe r = recipeOf({tone(440.f, 0.f, 1.f)}, 44100);
  const auto clip = eng::synthesize(r);
  const int n = risingCrossings(clip->samples(), 0, clip->samples().size());
  // The clip lasts one second, so the count is the pitch in Hz. The margin of 2 is for crossings
  // lost or gained at the ends.
  EXPECT_NEAR(n, 440, 2);
}

TEST(Synth, SweepRisesExponentially) {
  SynthNote n = tone(200.f, 0.f, 2.f);
  n.endHz = 800.f;
  const auto clip = eng::synthesize(recipeOf({n}, 44100));
  const auto& s = clip->samples();
  const std::size_t sec = 44100;
  // Pitch over each quarter (exponential: 200, 283, 400, 566, 800 Hz at the quarter marks).
  const int q1 = risingCrossings(s, 0, sec / 2) * 2;
  // Each window is half a second long, so doubling the count gives Hz. That also makes the results
  // even numbers, with a resolution of 2 Hz.
  const int q2 = risingCrossings(s, sec / 2, sec) * 2;
  const int q4 = risingCrossings(s, sec * 3 / 2, 2 * sec) * 2;
  EXPECT_LT(q1, q2);
  EXPECT_LT(q2, q4);
  // Mean pitch over the first half second of an exponential 200->800 Hz sweep over 2 s.
  const double k = std::log(4.0) / 2.0;
  // The integral of 200 * exp(k * t) over the first 0.5 s, divided by 0.5. With k about 0.693 this
  // is about 239 Hz; a linear sweep would average 275 Hz there and fail.
  const double expected = 200.0 * (std::exp(k * 0.5) - 1.0) / k / 0.5;
  EXPECT_NEAR(q1, expected, 6.0);
  // A mid-point measure of one cycle is near the geometric mean, 400 Hz.
  EXPECT_NEAR(risingCrossings(s, sec - sec / 20, sec + sec / 20) * 10, 400, 20);
}

TEST(Synth, EnvelopeShapesTheNote) {
  // The note runs from 0.2 to 0.7 s, and the release lies inside that time: attack to 0.25, decay
  // to 0.35, sustain to 0.6, release to 0.7. At 1000 Hz even the shortest window below, 5 ms,
  // holds five cycles, so its peak follows the envelope and not the phase of the wave.
  SynthNote n = tone(1000.f, 0.2f, 0.5f);
  n.volume = 1.f;
  n.attack = 0.05f;
  n.decay = 0.1f;
  n.sustain = 0.4f;
  n.release = 0.1f;
  SoundRecipe r = recipeOf({n}, 44100);
  // Leaves 0.3 s after the note, where silence can be measured.
  r.duration = 1.f;
  const auto clip = eng::synthesize(r);
  const auto& s = clip->samples();
  auto at = [](double t) { return static_cast<std::size_t>(t * 44100); };
  EXPECT_EQ(peakIn(s, 0, at(0.2)), 0.f) << "silence before the note";
  // Skips one sample, so that rounding of the note's end to a sample does not matter.
  EXPECT_EQ(peakIn(s, at(0.7) + 1, s.size()), 0.f) << "silence after the note";
  // Rising during the attack, the peak right after it, then down to the sustain level.
  const float early = peakIn(s, at(0.21), at(0.215));
  const float peak = peakIn(s, at(0.245), at(0.255));
  const float sustained = peakIn(s, at(0.4), at(0.5));
  const float releasing = peakIn(s, at(0.67), at(0.68));
  EXPECT_LT(early, 0.4f * peak);
  // An exact comparison works because both calls scan the same samples: it says that the loudest
  // one of the clip lies in the window around the end of the attack.
  EXPECT_EQ(peak, peakIn(s, 0, s.size()));
  EXPECT_NEAR(sustained / peak, 0.4 / 0.95, 0.05);  // peak is soft-clipped from 1.0 to ~0.95
  EXPECT_LT(releasing, 0.5f * sustained);
}

TEST(Synth, NoteEdgesHaveNoClicks) {
  // No attack and no release: the edge fades still bring the note in and out smoothly.
  SynthNote n = tone(500.f, 0.1f, 0.2f);
  n.wave = SynthNote::Wave::Square;
  SoundRecipe r = recipeOf({n}, 44100);
  r.duration = 0.4f;
  const auto clip = eng::synthesize(r);
  const auto& s = clip->samples();
  // The note starts at 0.1 * 44100 = 4410 and lasts 0.2 * 44100 = 8820 samples; last is one past
  // its final sample.
  const std::size_t first = 4410, last = 4410 + 8820;
  // There is silence on both sides, so the first and the last sample are themselves the size of
  // the step from and to zero. An unfaded square at volume 0.5 would jump by 0.5, ten times the
  // limit.
  const float maxStep = std::max({std::fabs(s[first]), std::fabs(s[first + 1] - s[first]),
                                  std::fabs(s[last - 1]), std::fabs(s[last - 2] - s[last - 1])});
  EXPECT_LT(maxStep, 0.05f);
}

TEST(Synth, LoudMixIsSoftClippedIntoRange) {
  std::vector<SynthNote> notes;
  // Eight full volume notes from 100 to 359 Hz, saw and square in turn. With the gain of 4 the
  // unclipped sum could reach 32, far outside the range.
  for (int i = 0; i < 8; ++i) {
    SynthNote n = tone(100.f + 37.f * static_cast<float>(i), 0.f, 0.5f);
    n.volume = 1.f;
    n.wave = i % 2 ? SynthNote::Wave::Square : SynthNote::Wave::Saw;
    notes.push_back(n);
  }
  SoundRecipe r = recipeOf(notes);
  r.gain = 4.f;
  const auto clip = eng::synthesize(r);
  float peak = 0.f;
  for (float v : clip->samples()) {
    ASSERT_TRUE(std::isfinite(v));
    peak = std::max(peak, std::fabs(v));
  }
  EXPECT_LE(peak, 1.f);
  // The lower bound shows that the mix was pushed against the limit and not merely turned down.
  EXPECT_GT(peak, 0.9f);
  // Quiet material passes untouched: a 0.5 sine peaks at 0.5.
  const auto quiet = eng::synthesize(recipeOf({tone(441.f, 0.f, 0.5f)}, 44100));
  // At 441 Hz a cycle is 100 samples, or 3.6 degrees each, so some sample lies within 1.8 degrees
  // of the crest. That costs less than 0.001 of the height, well inside the margin.
  EXPECT_NEAR(peakIn(quiet->samples(), 0, quiet->samples().size()), 0.5f, 0.002f);
}

TEST(Synth, EveryWaveformSoundsAtItsPitch) {
  for (auto w : {SynthNote::Wave::Sine, SynthNote::Wave::Square, SynthNote::Wave::Saw,
                 SynthNote::Wave::Triangle}) {
    SynthNote n = tone(250.f, 0.f, 1.f);
    n.wave = w;
    n.duty = 0.3f;
    const auto clip = eng::synthesize(recipeOf({n}, 44100));
    // Each of these shapes should rise through zero once per cycle, also with an uneven duty, so
    // one second gives 250 crossings. The noise waves have no such count and are left out.
    EXPECT_NEAR(risingCrossings(clip->samples(), 0, 44100), 250, 2) << static_cast<int>(w);
  }
}

TEST(Synth, LayeredNotesAreMixed) {
  auto ab = recipeOf({tone(300.f, 0.f, 0.3f), tone(510.f, 0.f, 0.3f)});
  // Two layers at 0.3 add up to 0.6 at most, which stays below the knee. At tone's own 0.5 the sum
  // could reach 1 and be clipped, and would no longer equal the layers.
  ab.notes[0].volume = ab.notes[1].volume = 0.3f;
  auto aQuiet = recipeOf({tone(300.f, 0.f, 0.3f)});
  aQuiet.notes[0].volume = 0.3f;
  auto bQuiet = recipeOf({tone(510.f, 0.f, 0.3f)});
  bQuiet.notes[0].volume = 0.3f;
  const auto mixed = eng::synthesize(ab);
  const auto qa = eng::synthesize(aQuiet);
  const auto qb = eng::synthesize(bQuiet);
  // Guards the indexing below, which takes its limit from the mixed clip.
  ASSERT_EQ(mixed->samples().size(), qa->samples().size());
  // Sums below the clipping knee are exact sums of the layers.
  for (std::size_t i = 0; i < mixed->samples().size(); i += 97)
    ASSERT_NEAR(mixed->samples()[i], qa->samples()[i] + qb->samples()[i], 1e-5f) << i;
}

TEST(Synth, RepeatedPatternRepeatsExactly) {
  SynthNote n = tone(330.f, 0.05f, 0.1f);
  // Noise makes the comparison strict: each repeat has to bring back the same noise, not only the
  // same tone.
  n.noise = 0.5f;
  SoundRecipe r = recipeOf({n});
  r.repeat = 3;
  r.period = 0.25f;
  const auto clip = eng::synthesize(r);
  const auto& s = clip->samples();
  // Two periods plus the end of the note: 2 * 0.25 + 0.05 + 0.1 = 0.65 s, which is 14332.5
  // samples, hence the margin of 1.
  ASSERT_NEAR(static_cast<double>(s.size()), 0.65 * 22050, 1.0);
  // Each repeat starts on the sample nearest its time and is a sample-exact copy.
  const std::size_t offsets[] = {std::size_t(std::llround(0.25 * 22050)),
                                 std::size_t(std::llround(0.5 * 22050))};
  // 0.25 s is 5512.5 samples and rounds to 5513, while 0.5 s is 11025. Each start is rounded from
  // its own time; adding up rounded periods would give 11026 and miss the copy by one sample.
  for (std::size_t off : offsets) {
    // Compares one period. The second condition matters for the last repeat, which is cut after
    // its note and is shorter than a period.
    for (std::size_t i = 0; i < offsets[0] && i + off < s.size(); ++i)
      ASSERT_EQ(s[i], s[i + off]) << off << " " << i;
  }
  // Shows that the last repeat contains sound, so the equality above did not just compare silence.
  EXPECT_GT(peakIn(s, offsets[1], s.size()), 0.2f);
}

struct BadRecipe {
  // The full text, compared exactly: the field with its note index, then the rule it breaks.
  const char* message;
  // Changes a fresh good recipe in place, so no case sees the damage of another.
  std::function<void(SoundRecipe&)> spoil;
};

class SynthValidateTest : public ::testing::TestWithParam<BadRecipe> {};

// Three notes, so the cases can spoil notes[0] to notes[2] and check that the right index is
// reported. They end at 0.2, 0.3 and 0.5 s, which makes the clip 0.5 s long.
SoundRecipe goodRecipe() {
  return recipeOf({tone(440, 0, 0.2f), tone(220, 0.1f, 0.2f), tone(330, 0.2f, 0.3f)});
}

TEST(SynthValidate, GoodRecipeIsFine) {
  // An empty message means valid. The cases below rest on this: if the base were bad, their
  // messages could come from it and not from the spoiled field.
  EXPECT_EQ(eng::validateRecipe(goodRecipe()), "");
}

TEST_P(SynthValidateTest, NamesTheBadField) {
  SoundRecipe r = goodRecipe();
  GetParam().spoil(r);
  EXPECT_EQ(eng::validateRecipe(r), GetParam().message);
  // A bad recipe renders nothing rather than something broken.
  EXPECT_TRUE(eng::synthesize(r)->samples().empty());
}

// NaN makes every ordering comparison false and infinity passes a plain lower bound, so neither is
// sure to be caught by a range check. The cases expect the separate "finite number" message for
// both.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Several rows sit just outside a limit, such as 7999 and 48001 for the sample rate or 4097 notes,
// so moving a limit means changing the row and its message together. The clip length rows set
// fields that are acceptable alone: a start of 119.9 s plus the note's 0.2 s gives 120.1 s. Tests
// are named by row index, so a row inserted in the middle renames those after it.
INSTANTIATE_TEST_SUITE_P(
    Table, SynthValidateTest,
    ::testing::Values(
        BadRecipe{"notes[2].duration: must be > 0",
                  [](SoundRecipe& r) { r.notes[2].duration = 0; }},
        BadRecipe{"notes[0].duration: must be > 0",
                  [](SoundRecipe& r) { r.notes[0].duration = -1; }},
        BadRecipe{"notes[1].duration: must be a finite number",
                  [](SoundRecipe& r) { r.notes[1].duration = kNaN; }},
        BadRecipe{"sampleRate: must be in 8000..48000",
                  [](SoundRecipe& r) { r.sampleRate = 7999; }},
        BadRecipe{"sampleRate: must be in 8000..48000",
                  [](SoundRecipe& r) { r.sampleRate = 48001; }},
        BadRecipe{"duration: clip length must be at most 120 s",
                  [](SoundRecipe& r) { r.duration = 120.5f; }},
        BadRecipe{"duration: clip length must be at most 120 s",
                  [](SoundRecipe& r) { r.notes[1].start = 119.9f; }},
        BadRecipe{"duration: clip length must be at most 120 s",
                  [](SoundRecipe& r) {
                    // The count itself is within 1..10000; it is the total that is too long: 999 *
                    // 0.5 + 0.5 = 500 s.
                    r.repeat = 1000;
                    r.period = 0.5f;
                  }},
        BadRecipe{"duration: must be a finite number", [](SoundRecipe& r) { r.duration = kInf; }},
        BadRecipe{"duration: must be >= 0", [](SoundRecipe& r) { r.duration = -1; }},
        BadRecipe{"gain: must be a finite number", [](SoundRecipe& r) { r.gain = kNaN; }},
        BadRecipe{"gain: must be >= 0", [](SoundRecipe& r) { r.gain = -0.5f; }},
        BadRecipe{"repeat: must be in 1..10000", [](SoundRecipe& r) { r.repeat = 0; }},
        BadRecipe{"period: must be >= 0", [](SoundRecipe& r) { r.period = -0.1f; }},
        BadRecipe{"notes: at most 4096 notes",
                  [](SoundRecipe& r) { r.notes.assign(4097, tone(440, 0, 0.1f)); }},
        BadRecipe{"notes: the clip is empty (no notes and no duration)",
                  [](SoundRecipe& r) { r.notes.clear(); }},
        BadRecipe{"notes[1].start: must be >= 0", [](SoundRecipe& r) { r.notes[1].start = -0.1f; }},
        BadRecipe{"notes[0].startHz: must be in 1..20000 Hz",
                  [](SoundRecipe& r) { r.notes[0].startHz = 0.5f; }},
        BadRecipe{"notes[2].endHz: must be in 1..20000 Hz",
                  [](SoundRecipe& r) { r.notes[2].endHz = 20001.f; }},
        BadRecipe{"notes[2].endHz: must be a finite number",
                  [](SoundRecipe& r) { r.notes[2].endHz = kInf; }},
        BadRecipe{"notes[1].volume: must be in 0..1",
                  [](SoundRecipe& r) { r.notes[1].volume = 1.5f; }},
        BadRecipe{"notes[1].volume: must be in 0..1",
                  [](SoundRecipe& r) { r.notes[1].volume = -0.1f; }},
        BadRecipe{"notes[0].attack: must be >= 0", [](SoundRecipe& r) { r.notes[0].attack = -1; }},
        BadRecipe{"notes[0].decay: must be a finite number",
                  [](SoundRecipe& r) { r.notes[0].decay = kNaN; }},
        BadRecipe{"notes[0].sustain: must be in 0..1",
                  [](SoundRecipe& r) { r.notes[0].sustain = 2; }},
        BadRecipe{"notes[0].release: must be >= 0",
                  [](SoundRecipe& r) { r.notes[0].release = -0.01f; }},
        BadRecipe{"notes[2].vibratoHz: must be in 0..20000 Hz",
                  [](SoundRecipe& r) { r.notes[2].vibratoHz = -3; }},
        BadRecipe{"notes[2].vibratoDepth: must be >= 0",
                  [](SoundRecipe& r) { r.notes[2].vibratoDepth = -1; }},
        BadRecipe{"notes[1].noise: must be in 0..1",
                  [](SoundRecipe& r) { r.notes[1].noise = 1.1f; }},
        BadRecipe{"notes[1].duty: must be between 0 and 1 (exclusive)",
                  [](SoundRecipe& r) { r.notes[1].duty = 1.f; }},
        BadRecipe{"notes[0].wave: unknown waveform",
                  [](SoundRecipe& r) { r.notes[0].wave = static_cast<SynthNote::Wave>(9); }}),
    [](const auto& row) { return "case" + std::to_string(row.index); });

}  // namespace
