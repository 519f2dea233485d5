#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace eng {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kMinRate = 8000;
constexpr int kMaxRate = 48000;
constexpr double kMaxLength = 120.0;  // seconds
constexpr std::size_t kMaxNotes = 4096;
constexpr int kMaxRepeat = 10000;  // bounds the rendering work of a pattern with a tiny period
constexpr double kMinHz = 1.0;
constexpr double kMaxHz = 20000.0;
constexpr double kMinCutoff = 10.0;
constexpr std::size_t kMaxChord = 8;
// A looping clip's held notes are rendered this much past the end and cross-faded into the
// beginning (or over a quarter of the clip, if shorter).
constexpr double kLoopCrossfade = 0.03;
// Every note fades in and out over this long (or a quarter of the note, if shorter), so a note
// with no attack or release still starts and ends without a click.
constexpr double kEdgeFade = 0.002;
// Below the knee the mix passes unchanged; above it, it bends smoothly towards +-1.
constexpr double kClipKnee = 0.75;

// A small deterministic generator (xorshift32), one per note, so noise never depends on
// anything but the recipe.
class NoiseGen {
 public:
  explicit NoiseGen(std::uint32_t seed) : state_(seed ? seed : 0x6d2b79f5u) {}
  /// Uniform in -1..1.
  double next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483647.5 - 1.0;
  }

 private:
  std::uint32_t state_;
};

double patternLength(const SoundRecipe& r) {
  double len = 0.0;
  for (const SynthNote& n : r.notes)
    len = std::max(len, static_cast<double>(n.start) + static_cast<double>(n.duration));
  return len;
}

double repeatPeriod(const SoundRecipe& r) {
  return r.period > 0.f ? static_cast<double>(r.period) : patternLength(r);
}

// Clip length in seconds, as rendered.
double clipLength(const SoundRecipe& r) {
  if (r.duration > 0.f) return r.duration;
  const int repeats = std::max(1, r.repeat);
  return static_cast<double>(repeats - 1) * repeatPeriod(r) + patternLength(r);
}

double softClip(double x) {
  const double a = std::fabs(x);
  if (a <= kClipKnee) return x;
  const double bent =
      kClipKnee + (1.0 - kClipKnee) * std::tanh((a - kClipKnee) / (1.0 - kClipKnee));
  return x < 0 ? -bent : bent;
}

// The envelope level `t` seconds into a note of `dur` seconds. A held note (a looping clip's
// note across the seam) has no edges: it sounds at its sustain level throughout.
double envelope(const SynthNote& n, double t, double dur, bool held) {
  if (held) return n.sustain;
  const double attack = n.attack, decay = n.decay, sustain = n.sustain, release = n.release;
  double level;
  if (t < attack) {
    level = t / attack;
  } else if (t < attack + decay) {
    level = 1.0 - (1.0 - sustain) * (t - attack) / decay;
  } else {
    level = sustain;
  }
  const double left = dur - t;
  if (release > 0.0 && left < release) level *= std::max(0.0, left / release);
  const double fade = std::min(kEdgeFade, dur * 0.25);
  if (fade > 0.0) level *= std::clamp(std::min(t, left) / fade, 0.0, 1.0);
  return level;
}

double waveAt(SynthNote::Wave w, double phase, double duty) {
  switch (w) {
    case SynthNote::Wave::Sine:
      return std::sin(kTwoPi * phase);
    case SynthNote::Wave::Square: {
      // Centred on zero whatever the duty (a narrow pulse has no offset to thump with when it
      // starts and stops), and scaled so that its larger side reaches 1.
      const double mean = 2.0 * duty - 1.0;
      return ((phase < duty ? 1.0 : -1.0) - mean) / (1.0 + std::fabs(mean));
    }
    case SynthNote::Wave::Saw:
      return 2.0 * phase - 1.0;
    case SynthNote::Wave::Triangle:
      if (phase < 0.25) return 4.0 * phase;
      if (phase < 0.75) return 2.0 - 4.0 * phase;
      return 4.0 * phase - 4.0;
    case SynthNote::Wave::Noise:
    case SynthNote::Wave::Pink:
    case SynthNote::Wave::Brown:
      return 0.0;  // handled by the voice
  }
  return 0.0;
}

// One voice of a note (one interval of its chord): an oscillator or a noise source.
class Voice {
 public:
  Voice(const SynthNote& n, double ratio, std::uint32_t seed)
      : wave_(n.wave), duty_(n.duty), ratio_(ratio), noise_(seed), held_(noise_.next()) {}

  /// The next sample at pitch `hz` (before the voice's own interval).
  double next(double hz, double sr, double noiseMix) {
    double s;
    switch (wave_) {
      case SynthNote::Wave::Noise:
        s = held_;
        break;
      case SynthNote::Wave::Pink: {
        // A sum of three one-pole low-passes of white noise: about -3 dB per octave over the
        // audible range.
        const double w = noise_.next();
        b0_ = 0.99765 * b0_ + w * 0.0990460;
        b1_ = 0.96300 * b1_ + w * 0.2965164;
        b2_ = 0.57000 * b2_ + w * 1.0526913;
        s = std::clamp((b0_ + b1_ + b2_ + w * 0.1848) * 0.14, -1.0, 1.0);
        break;
      }
      case SynthNote::Wave::Brown:
        // Leaky integration of white noise: -6 dB per octave.
        b0_ = (b0_ + 0.02 * noise_.next()) / 1.02;
        s = std::clamp(b0_ * 3.8, -1.0, 1.0);
        break;
      default:
        s = waveAt(wave_, phase_, duty_);
        if (noiseMix > 0.0) s = s * (1.0 - noiseMix) + noise_.next() * noiseMix;
        break;
    }
    const double before = phase_;
    phase_ += hz * ratio_ / sr;
    if (wave_ == SynthNote::Wave::Noise) {
      // One new level per half cycle crossed (at high pitches: every sample, white noise).
      if ((before < 0.5) != (phase_ < 0.5) || phase_ >= 1.0) held_ = noise_.next();
    }
    phase_ -= std::floor(phase_);
    return s;
  }

 private:
  SynthNote::Wave wave_;
  double duty_;
  double ratio_;
  NoiseGen noise_;
  double held_;
  double phase_ = 0.0;
  double b0_ = 0.0, b1_ = 0.0, b2_ = 0.0;
};

// A state-variable filter in its trapezoidal (zero-delay feedback) form: stable under fast
// cutoff sweeps and at any resonance.
class SvFilter {
 public:
  SvFilter(SynthNote::Filter kind, double q) : kind_(kind), k_(1.0 / q) {}

  double process(double x, double cutoffHz, double sr) {
    const double fc = std::min(cutoffHz, 0.45 * sr);
    const double g = std::tan(kTwoPi * 0.5 * fc / sr);
    const double a1 = 1.0 / (1.0 + g * (g + k_));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = x - ic2_;
    const double v1 = a1 * ic1_ + a2 * v3;
    const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    switch (kind_) {
      case SynthNote::Filter::LowPass:
        return v2;
      case SynthNote::Filter::HighPass:
        return x - k_ * v1 - v2;
      case SynthNote::Filter::BandPass:
        return v1;
      case SynthNote::Filter::None:
        break;
    }
    return x;
  }

 private:
  SynthNote::Filter kind_;
  double k_;
  double ic1_ = 0.0, ic2_ = 0.0;
};

// How one note is placed in the clip.
struct Placement {
  std::size_t first = 0;     // sample at which it starts
  bool held = false;         // a looping clip's note across the seam
  double heldSeconds = 0.0;  // for a held note: how long to render it
  double loopLength = 0.0;   // for a held note: the clip length its cycles are rounded to
};

// Rounds `hz` to a whole number of cycles in `seconds` (at least one).
double wholeCycles(double hz, double seconds) {
  return std::max(1.0, std::round(hz * seconds)) / seconds;
}

// Adds one note into `mix`.
void renderNote(const SynthNote& n, std::size_t noteIndex, const Placement& at, int rate,
                std::vector<double>& mix) {
  const double sr = rate;
  const double dur = n.duration;
  const std::size_t first = at.first;
  if (first >= mix.size()) return;
  // The note may run past the end of the buffer (a recipe with a fixed duration): it is cut.
  const double room = static_cast<double>(mix.size() - first);
  const double seconds = at.held ? at.heldSeconds : dur;
  const auto count = static_cast<std::size_t>(std::min(room, std::round(seconds * sr)));
  const auto sweepSamples = static_cast<std::size_t>(std::round(dur * sr));
  const std::size_t end = first + count;

  double startHz = n.startHz;
  const double endHz = n.endHz;
  double vibRate = n.vibratoHz;
  const double vibDepth = n.vibratoDepth;
  if (at.held) {
    // Whole cycles per clip, so the held note meets itself in phase at the seam.
    if (n.startHz == n.endHz) startHz = wholeCycles(startHz, at.loopLength);
    if (vibRate > 0.0) vibRate = wholeCycles(vibRate, at.loopLength);
  }
  // Exponential sweep: the pitch is multiplied by the same ratio every sample.
  const double sweep = n.startHz == n.endHz ? 1.0 : std::pow(endHz / startHz, 1.0 / (dur * sr));
  const double cutoff0 = n.cutoffHz;
  const double cutoff1 = n.cutoffEndHz > 0.f ? static_cast<double>(n.cutoffEndHz) : cutoff0;
  const double cutSweep = std::pow(cutoff1 / cutoff0, 1.0 / (dur * sr));
  const double noiseMix = std::clamp(static_cast<double>(n.noise), 0.0, 1.0);
  const double volume = n.volume;

  std::vector<Voice> voices;
  const std::size_t nv = n.chord.empty() ? 1 : n.chord.size();
  voices.reserve(nv);
  const auto seed = static_cast<std::uint32_t>(noteIndex + 1) * 0x9e3779b9u;
  for (std::size_t v = 0; v < nv; ++v) {
    const double semis = n.chord.empty() ? 0.0 : static_cast<double>(n.chord[v]);
    voices.emplace_back(n, std::exp2(semis / 12.0),
                        seed + static_cast<std::uint32_t>(v) * 0x85ebca6bu);
  }
  const double voiceGain = 1.0 / static_cast<double>(nv);
  SvFilter filter(n.filter, static_cast<double>(n.resonance));
  const bool filtered = n.filter != SynthNote::Filter::None;

  double hz = startHz;
  double cutoff = cutoff0;
  for (std::size_t i = first; i < end; ++i) {
    const std::size_t k = i - first;
    const double t = static_cast<double>(k) / sr;
    double f = hz;
    if (vibDepth > 0.0 && vibRate > 0.0)
      f *= std::exp2(vibDepth * std::sin(kTwoPi * vibRate * t) / 12.0);
    double s = 0.0;
    for (Voice& v : voices) s += v.next(f, sr, noiseMix);
    s *= voiceGain;
    if (filtered) s = filter.process(s, cutoff, sr);
    mix[i] += s * envelope(n, t, dur, at.held) * volume;
    if (k < sweepSamples) {
      hz *= sweep;
      cutoff *= cutSweep;
    }
  }
}

std::string checkFinite(const std::string& field, double v) {
  if (!std::isfinite(v)) return field + ": must be a finite number";
  return {};
}

std::string checkRange(const std::string& field, double v, double lo, double hi,
                       const char* unit = "") {
  if (auto e = checkFinite(field, v); !e.empty()) return e;
  if (v < lo || v > hi) {
    auto num = [](double x) {
      std::string s = std::to_string(x);
      s.erase(s.find_last_not_of('0') + 1);
      if (!s.empty() && s.back() == '.') s.pop_back();
      return s;
    };
    return field + ": must be in " + num(lo) + ".." + num(hi) + unit;
  }
  return {};
}

std::string checkAtLeastZero(const std::string& field, double v) {
  if (auto e = checkFinite(field, v); !e.empty()) return e;
  if (v < 0) return field + ": must be >= 0";
  return {};
}

std::string checkNote(const SynthNote& n, std::size_t i) {
  const std::string p = "notes[" + std::to_string(i) + "].";
  switch (n.wave) {
    case SynthNote::Wave::Sine:
    case SynthNote::Wave::Square:
    case SynthNote::Wave::Saw:
    case SynthNote::Wave::Triangle:
    case SynthNote::Wave::Noise:
    case SynthNote::Wave::Pink:
    case SynthNote::Wave::Brown:
      break;
    default:
      return p + "wave: unknown waveform";
  }
  switch (n.filter) {
    case SynthNote::Filter::None:
    case SynthNote::Filter::LowPass:
    case SynthNote::Filter::HighPass:
    case SynthNote::Filter::BandPass:
      break;
    default:
      return p + "filter: unknown filter";
  }
  if (auto e = checkAtLeastZero(p + "start", n.start); !e.empty()) return e;
  if (auto e = checkFinite(p + "duration", n.duration); !e.empty()) return e;
  if (!(n.duration > 0.f)) return p + "duration: must be > 0";
  if (auto e = checkRange(p + "startHz", n.startHz, kMinHz, kMaxHz, " Hz"); !e.empty()) return e;
  if (auto e = checkRange(p + "endHz", n.endHz, kMinHz, kMaxHz, " Hz"); !e.empty()) return e;
  if (auto e = checkRange(p + "volume", n.volume, 0, 1); !e.empty()) return e;
  if (auto e = checkAtLeastZero(p + "attack", n.attack); !e.empty()) return e;
  if (auto e = checkAtLeastZero(p + "decay", n.decay); !e.empty()) return e;
  if (auto e = checkRange(p + "sustain", n.sustain, 0, 1); !e.empty()) return e;
  if (auto e = checkAtLeastZero(p + "release", n.release); !e.empty()) return e;
  if (auto e = checkRange(p + "vibratoHz", n.vibratoHz, 0, kMaxHz, " Hz"); !e.empty()) return e;
  if (auto e = checkAtLeastZero(p + "vibratoDepth", n.vibratoDepth); !e.empty()) return e;
  if (auto e = checkRange(p + "noise", n.noise, 0, 1); !e.empty()) return e;
  if (auto e = checkFinite(p + "duty", n.duty); !e.empty()) return e;
  if (!(n.duty > 0.f && n.duty < 1.f)) return p + "duty: must be between 0 and 1 (exclusive)";
  if (auto e = checkRange(p + "cutoffHz", n.cutoffHz, kMinCutoff, kMaxHz, " Hz"); !e.empty())
    return e;
  if (n.cutoffEndHz != 0.f)
    if (auto e = checkRange(p + "cutoffEndHz", n.cutoffEndHz, kMinCutoff, kMaxHz, " Hz");
        !e.empty())
      return e;
  if (auto e = checkRange(p + "resonance", n.resonance, 0.5, 20); !e.empty()) return e;
  if (n.chord.size() > kMaxChord) return p + "chord: at most 8 voices";
  for (std::size_t v = 0; v < n.chord.size(); ++v)
    if (auto e =
            checkRange(p + "chord[" + std::to_string(v) + "]", n.chord[v], -48, 48, " semitones");
        !e.empty())
      return e;
  return {};
}

}  // namespace

std::string validateRecipe(const SoundRecipe& r) {
  if (r.sampleRate < kMinRate || r.sampleRate > kMaxRate)
    return "sampleRate: must be in 8000..48000";
  if (auto e = checkAtLeastZero("duration", r.duration); !e.empty()) return e;
  if (auto e = checkAtLeastZero("gain", r.gain); !e.empty()) return e;
  if (r.repeat < 1 || r.repeat > kMaxRepeat) return "repeat: must be in 1..10000";
  if (auto e = checkAtLeastZero("period", r.period); !e.empty()) return e;
  if (r.notes.size() > kMaxNotes) return "notes: at most 4096 notes";
  for (std::size_t i = 0; i < r.notes.size(); ++i)
    if (auto e = checkNote(r.notes[i], i); !e.empty()) return e;
  const double len = clipLength(r);
  if (!std::isfinite(len) || len > kMaxLength) return "duration: clip length must be at most 120 s";
  if (len * r.sampleRate < 1.0) return "notes: the clip is empty (no notes and no duration)";
  return {};
}

std::unique_ptr<SoundClip> synthesize(const SoundRecipe& r) {
  // A recipe that does not validate gives an empty clip rather than a huge or broken one.
  if (!validateRecipe(r).empty()) {
    const int rate = std::clamp(r.sampleRate, kMinRate, kMaxRate);
    return std::make_unique<SoundClip>(std::vector<float>{}, rate);
  }
  const int rate = r.sampleRate;
  const double len = clipLength(r);
  const auto total = static_cast<std::size_t>(std::llround(len * rate));
  const double period = repeatPeriod(r);

  // A looping clip renders its notes to their ends (the overrun is folded back), and its held
  // notes into a buffer of their own that runs a cross-fade's length past the end.
  std::size_t overrun = 0;
  std::size_t fadeLen = 0;
  if (r.loop) {
    fadeLen = std::min(static_cast<std::size_t>(std::llround(kLoopCrossfade * rate)), total / 4);
    for (const SynthNote& n : r.notes) {
      const double last = static_cast<double>(std::max(1, r.repeat) - 1) * period;
      const double end = last + static_cast<double>(n.start) + static_cast<double>(n.duration);
      if (end > len)
        overrun = std::max(overrun, static_cast<std::size_t>(std::ceil((end - len) * rate)));
    }
    overrun = std::min(overrun, total);  // a tail longer than the clip is cut there
  }
  std::vector<double> mix(total + overrun, 0.0);
  std::vector<double> held;
  const double halfSample = 0.5 / rate;

  for (int rep = 0; rep < r.repeat; ++rep) {
    const double offset = rep * period;
    if (offset >= len) break;
    // Whole-sample offsets, so every repeat is an exact copy of the first one.
    const auto base = static_cast<std::size_t>(std::llround(offset * rate));
    for (std::size_t i = 0; i < r.notes.size(); ++i) {
      const SynthNote& n = r.notes[i];
      if (offset + n.start >= len) continue;
      Placement at;
      at.first = base + static_cast<std::size_t>(std::llround(static_cast<double>(n.start) * rate));
      at.held = r.loop && offset + n.start <= halfSample &&
                offset + n.start + n.duration >= len - halfSample;
      if (at.held) {
        if (held.empty()) held.assign(total + fadeLen, 0.0);
        at.heldSeconds = static_cast<double>(total + fadeLen) / rate;
        at.loopLength = static_cast<double>(total) / rate;
        renderNote(n, i, at, rate, held);
      } else {
        renderNote(n, i, at, rate, mix);
      }
    }
  }

  // Fold whatever rang past the end back into the beginning; cross-fade the held notes.
  for (std::size_t i = total; i < mix.size(); ++i) mix[i - total] += mix[i];
  if (!held.empty()) {
    for (std::size_t i = 0; i < total; ++i) {
      double h = held[i];
      if (i < fadeLen) {
        const double w = static_cast<double>(i) / static_cast<double>(fadeLen);
        h = h * w + held[total + i] * (1.0 - w);
      }
      mix[i] += h;
    }
  }

  std::vector<float> out(total);
  const double gain = r.gain;
  for (std::size_t i = 0; i < total; ++i) out[i] = static_cast<float>(softClip(mix[i] * gain));
  return std::make_unique<SoundClip>(std::move(out), rate);
}

}  // namespace eng

namespace eng {

std::unique_ptr<SoundClip> synthesizeLater(const SoundRecipe& r) {
  if (!validateRecipe(r).empty()) return synthesize(r);  // empty, nothing to defer
  const auto total = static_cast<std::size_t>(std::llround(clipLength(r) * r.sampleRate));
  return std::make_unique<SoundClip>(total, r.sampleRate, [r] {
    std::vector<float> out = synthesize(r)->samples();
    return out;
  });
}

}  // namespace eng
