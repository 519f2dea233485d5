// Filters, noise colours and chords of the synthesiser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/Synth.h"

namespace {

using eng::SoundRecipe;
using eng::SynthNote;

// render() uses this as the recipe's rate and amplitudeAt() divides by it, so both must share the
// constant or measured frequencies would shift. kRate / 10 in the tests is 4410 samples, or 0.1 s.
constexpr int kRate = 44100;

// With no attack, decay or release and full sustain, the envelope stays flat, and equal start and
// end pitches rule out a slide. Level differences then come from what a test changes. The volume
// of 0.5 is the figure the peak checks below compare with.
SynthNote steady(SynthNote::Wave wave, float hz, float seconds) {
  SynthNote n;
  n.wave = wave;
  n.duration = seconds;
  n.startHz = n.endHz = hz;
  n.volume = 0.5f;
  n.attack = n.decay = n.release = 0.f;
  n.sustain = 1.f;
  return n;
}

// The validation check does not stop the test, but it prints the reason when a recipe is refused.
// Without it, a refused recipe would show up only as an empty clip and an RMS of 0.
std::vector<float> render(const SynthNote& n) {
  SoundRecipe r;
  r.sampleRate = kRate;
  r.notes = {n};
  EXPECT_EQ(eng::validateRecipe(r), "");
  return eng::synthesize(r)->samples();
}

// Samples before `from` are left out of both the sum and the count. If `from` is at or past the
// end, the result is 0 instead of a division by zero or a wrapped unsigned difference.
double rms(const std::vector<float>& s, std::size_t from = 0) {
  double sum = 0;
  for (std::size_t i = from; i < s.size(); ++i) sum += double(s[i]) * s[i];
  return s.size() > from ? std::sqrt(sum / double(s.size() - from)) : 0.0;
}

// Brightness: the RMS of the sample-to-sample change over the RMS of the signal (high for
// treble, low for bass).
double brightness(const std::vector<float>& s, std::size_t from, std::size_t to) {
  // Scaling the signal scales d and e alike, so the ratio does not depend on loudness. A signal
  // alternating between 1 and -1 changes by 2 each step and gives 2, while a constant one gives 0.
  // The loop starts at from + 1 because it reads the sample before; `to` must not pass the end.
  double d = 0, e = 0;
  for (std::size_t i = from + 1; i < to; ++i) {
    d += double(s[i] - s[i - 1]) * (s[i] - s[i - 1]);
    e += double(s[i]) * s[i];
  }
  return e > 0 ? std::sqrt(d / e) : 0.0;
}

// Amplitude of the component at `hz` (Goertzel), over whole samples [from, to).
double amplitudeAt(const std::vector<float>& s, double hz, std::size_t from, std::size_t to) {
  // The phase step per sample, in radians: 220 Hz at 44100 Hz gives about 0.0313.
  const double w = 2.0 * 3.141592653589793 * hz / kRate;
  const double c = 2.0 * std::cos(w);
  double s1 = 0, s2 = 0;
  for (std::size_t i = from; i < to; ++i) {
    const double s0 = s[i] + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // Rounding can push this slightly below zero when the tone is absent, hence the max() before the
  // square root.
  const double power = s1 * s1 + s2 * s2 - c * s1 * s2;
  // A sine of amplitude A gives a magnitude of about A * N / 2 over N samples, so 2 / N turns it
  // back into A.
  return 2.0 * std::sqrt(std::max(0.0, power)) / double(to - from);
}

struct FilterCase {
  const char* name;
  SynthNote::Filter filter;
  float cutoff;
  float toneHz;
  double minGain, maxGain;  // output RMS over the unfiltered tone's
};

class SynthFilterTest : public ::testing::TestWithParam<FilterCase> {};

// The dry render must come first, because the same note then gets the filter. Dividing wet by dry
// cancels the volume, so the bounds are plain gains.
TEST_P(SynthFilterTest, PassesOrStopsATone) {
  const FilterCase& c = GetParam();
  SynthNote n = steady(SynthNote::Wave::Sine, c.toneHz, 0.5f);
  const double dry = rms(render(n), kRate / 10);
  n.filter = c.filter;
  n.cutoffHz = c.cutoff;
  const double wet = rms(render(n), kRate / 10);  // past the filter's settling
  EXPECT_GE(wet / dry, c.minGain) << c.name;
  EXPECT_LE(wet / dry, c.maxGain) << c.name;
}

// For the first row, -24 dB is a factor of about 0.063, which fits under its 0.1 bound. The tests
// are named by row index because GoogleTest names cannot hold the spaces in `name`; the failure
// message prints that text instead.
INSTANTIATE_TEST_SUITE_P(
    Table, SynthFilterTest,
    ::testing::Values(
        // Two octaves from a 12 dB/octave cutoff: about -24 dB.
        FilterCase{"low-pass stops a tone above", SynthNote::Filter::LowPass, 500, 2000, 0, 0.1},
        FilterCase{"low-pass passes a tone below", SynthNote::Filter::LowPass, 2000, 300, 0.9,
                   1.05},
        FilterCase{"high-pass stops a tone below", SynthNote::Filter::HighPass, 2000, 500, 0, 0.1},
        FilterCase{"high-pass passes a tone above", SynthNote::Filter::HighPass, 300, 3000, 0.9,
                   1.05},
        FilterCase{"band-pass passes its centre", SynthNote::Filter::BandPass, 1000, 1000, 0.6,
                   1.05},
        FilterCase{"band-pass stops far below", SynthNote::Filter::BandPass, 3000, 200, 0, 0.15},
        FilterCase{"band-pass stops far above", SynthNote::Filter::BandPass, 300, 5000, 0, 0.15},
        FilterCase{"cutoff above the Nyquist limit is held below it", SynthNote::Filter::LowPass,
                   20000, 500, 0.9, 1.05}),
    [](const auto& row) { return "case" + std::to_string(row.index); });

TEST(SynthFilter, ResonancePeaksAtTheCutoff) {
  SynthNote n = steady(SynthNote::Wave::Sine, 1000.f, 0.5f);
  n.volume = 0.05f;  // the peak stays below the soft clipping
  n.filter = SynthNote::Filter::LowPass;
  n.cutoffHz = 1000.f;
  n.resonance = 0.707f;
  const double flat = rms(render(n), kRate / 10);
  // A second-order low-pass has a gain equal to its Q at the cutoff. The sine of 0.05 thus goes
  // from about 0.035 to about 0.4, a ratio near 11, which leaves room above the factor of 4
  // tested.
  n.resonance = 8.f;
  const double peaked = rms(render(n), kRate / 10);
  EXPECT_GT(peaked, 4.0 * flat);  // a Q of 8 lifts the cutoff by about 8 over 0.707
}

TEST(SynthFilter, CutoffSweepOpensTheSound) {
  SynthNote n = steady(SynthNote::Wave::Noise, 20000.f, 1.f);  // white noise
  n.filter = SynthNote::Filter::LowPass;
  n.cutoffHz = 200.f;
  n.cutoffEndHz = 8000.f;
  const auto s = render(n);
  // The first and last quarters, samples 0 to 11025 and 33075 to 44100, lie near the two ends of
  // the sweep.
  const double early = brightness(s, 0, s.size() / 4);
  const double late = brightness(s, 3 * s.size() / 4, s.size());
  EXPECT_GT(late, 3.0 * early);
  // Without an end cutoff the filter stays where it starts.
  n.cutoffEndHz = 0.f;
  const auto held = render(n);
  const double heldEarly = brightness(held, 0, held.size() / 4);
  // The two quarters hold different random samples, so they agree only roughly and get a 20%
  // margin.
  EXPECT_NEAR(brightness(held, 3 * held.size() / 4, held.size()), heldEarly, heldEarly * 0.2);
}

TEST(SynthNoise, ColoursDarkenFromWhiteToPinkToBrown) {
  const auto white = render(steady(SynthNote::Wave::Noise, 20000.f, 1.f));
  const auto pink = render(steady(SynthNote::Wave::Pink, 440.f, 1.f));
  const auto brown = render(steady(SynthNote::Wave::Brown, 440.f, 1.f));
  const double bw = brightness(white, 0, white.size());
  const double bp = brightness(pink, 0, pink.size());
  const double bb = brightness(brown, 0, brown.size());
  EXPECT_GT(bw, 2.0 * bp);
  EXPECT_GT(bp, 2.0 * bb);
  for (const auto* s : {&pink, &brown}) {
    // Loud enough to use, inside the note's volume, and not stuck on one value.
    EXPECT_GT(rms(*s), 0.05);
    float peak = 0.f;
    for (float v : *s) peak = std::max(peak, std::fabs(v));
    EXPECT_LE(peak, 0.5f + 1e-6f);
  }
  // Pitch-less: the pitch does not change a coloured noise.
  SynthNote other = steady(SynthNote::Wave::Pink, 3000.f, 1.f);
  // This compares sample by sample, so it also needs the noise generator to give the same sequence
  // on every render.
  EXPECT_EQ(render(other), pink);
}

TEST(SynthChord, SoundsEveryIntervalAndSharesTheVolume) {
  SynthNote n = steady(SynthNote::Wave::Sine, 220.f, 1.f);
  n.chord = {0.f, 4.f, 7.f};  // a major triad: 220, 277.2, 329.6 Hz
  const auto s = render(n);
  // The clip must hold at least kRate samples, since amplitudeAt() does not check its range. One
  // second gives exactly that many.
  const std::size_t a = kRate / 10, b = kRate;
  const double third = 220.0 * std::exp2(4.0 / 12.0), fifth = 220.0 * std::exp2(7.0 / 12.0);
  // Three voices share the volume of 0.5, so each has about 0.167 and their sum cannot pass 0.5.
  // The margin of 0.01 covers tones that do not fit a whole number of cycles into the window.
  for (double hz : {220.0, third, fifth})
    EXPECT_NEAR(amplitudeAt(s, hz, a, b), 0.5 / 3.0, 0.01) << hz;
  // Nothing sounds at a note outside the chord.
  EXPECT_LT(amplitudeAt(s, 440.0, a, b), 0.01);
  float peak = 0.f;
  for (float v : s) peak = std::max(peak, std::fabs(v));
  EXPECT_LE(peak, 0.5f + 1e-6f);
  // An empty chord is the note itself.
  SynthNote single = steady(SynthNote::Wave::Sine, 220.f, 1.f);
  SynthNote unison = single;
  unison.chord = {0.f};
  EXPECT_EQ(render(single), render(unison));
}

TEST(SynthSquare, AnyDutyIsCentredOnZero) {
  for (float duty : {0.1f, 0.3f, 0.5f, 0.8f}) {
    SynthNote n = steady(SynthNote::Wave::Square, 441.f, 1.f);  // whole cycles of 100 samples
    n.duty = duty;
    const auto s = render(n);
    double sum = 0;
    float peak = 0.f;
    for (std::size_t i = 441; i < s.size() - 441; ++i) {
      sum += s[i];
      peak = std::max(peak, std::fabs(s[i]));
    }
    // At duty 0.3 an uncentred wave averages 0.3 * 0.5 - 0.7 * 0.5 = -0.2. Centring with the peak
    // kept needs unequal levels, such as 0.5 for 30 samples and about -0.214 for 70.
    EXPECT_NEAR(sum / double(s.size() - 882), 0.0, 0.02) << duty;  // uncentred: 0.2 at 0.3
    EXPECT_NEAR(peak, 0.5f, 1e-4f) << duty;                        // the note's volume
  }
}

TEST(SynthValidate, TimbreFieldsNameTheBadValue) {
  struct Case {
    const char* message;
    void (*spoil)(SynthNote&);
  };
  const Case cases[] = {
      {"notes[0].cutoffHz: must be in 10..20000 Hz", [](SynthNote& n) { n.cutoffHz = 5.f; }},
      {"notes[0].cutoffEndHz: must be in 10..20000 Hz",
       [](SynthNote& n) { n.cutoffEndHz = 30000.f; }},
      {"notes[0].resonance: must be in 0.5..20", [](SynthNote& n) { n.resonance = 0.1f; }},
      {"notes[0].chord: at most 8 voices", [](SynthNote& n) { n.chord.assign(9, 0.f); }},
      {"notes[0].chord[1]: must be in -48..48 semitones",
       [](SynthNote& n) {
         n.chord = {0.f, 49.f};
       }},
      {"notes[0].filter: unknown filter",
       [](SynthNote& n) { n.filter = static_cast<SynthNote::Filter>(7); }},
  };
  // Each case starts from a valid note and spoils one field, so the message can name only that
  // one. The sample rate keeps its default, which must itself be valid.
  for (const Case& c : cases) {
    SoundRecipe r;
    r.notes = {steady(SynthNote::Wave::Sine, 440.f, 0.1f)};
    c.spoil(r.notes[0]);
    EXPECT_EQ(eng::validateRecipe(r), c.message);
    // A refused recipe must still give a clip object, only without samples.
    EXPECT_TRUE(eng::synthesize(r)->samples().empty()) << c.message;
  }
}

}  // namespace
