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

double envelope(const SynthNote& n, double t, double dur) {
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
    case SynthNote::Wave::Square:
      return phase < duty ? 1.0 : -1.0;
    case SynthNote::Wave::Saw:
      return 2.0 * phase - 1.0;
    case SynthNote::Wave::Triangle:
      if (phase < 0.25) return 4.0 * phase;
      if (phase < 0.75) return 2.0 - 4.0 * phase;
      return 4.0 * phase - 4.0;
    case SynthNote::Wave::Noise:
      return 0.0;  // handled by the caller
  }
  return 0.0;
}

// Adds one note, starting at sample `first`, into `mix`.
void renderNote(const SynthNote& n, std::size_t noteIndex, std::size_t first, int rate,
                std::vector<double>& mix) {
  const double sr = rate;
  const double dur = n.duration;
  if (first >= mix.size()) return;
  // The note may run past the clip's end (a recipe with a fixed duration): it is cut there.
  const double room = static_cast<double>(mix.size() - first);
  const auto count = static_cast<std::size_t>(std::min(room, std::round(dur * sr)));
  const std::size_t end = first + count;

  NoiseGen noise(static_cast<std::uint32_t>(noteIndex + 1) * 0x9e3779b9u);
  const double startHz = n.startHz;
  // Exponential sweep: the pitch is multiplied by the same ratio every sample.
  const double sweep = std::pow(static_cast<double>(n.endHz) / startHz, 1.0 / (dur * sr));
  const double vibRate = n.vibratoHz, vibDepth = n.vibratoDepth;
  const double noiseMix = std::clamp(static_cast<double>(n.noise), 0.0, 1.0);
  const double volume = n.volume;
  double hz = startHz;
  double phase = 0.0;
  double held = noise.next();  // noise wave: a new level every half cycle of the pitch

  for (std::size_t i = first; i < end; ++i) {
    const double t = static_cast<double>(i - first) / sr;
    double f = hz;
    if (vibDepth > 0.0 && vibRate > 0.0)
      f *= std::exp2(vibDepth * std::sin(kTwoPi * vibRate * t) / 12.0);
    double s;
    if (n.wave == SynthNote::Wave::Noise) {
      s = held;
    } else {
      s = waveAt(n.wave, phase, n.duty);
      if (noiseMix > 0.0) s = s * (1.0 - noiseMix) + noise.next() * noiseMix;
    }
    mix[i] += s * envelope(n, t, dur) * volume;

    const double before = phase;
    phase += f / sr;
    if (n.wave == SynthNote::Wave::Noise) {
      // One new level per half cycle crossed (at high pitches: every sample, white noise).
      if ((before < 0.5) != (phase < 0.5) || phase >= 1.0) held = noise.next();
    }
    phase -= std::floor(phase);
    hz *= sweep;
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
      break;
    default:
      return p + "wave: unknown waveform";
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
  std::vector<double> mix(total, 0.0);

  const double period = repeatPeriod(r);
  for (int rep = 0; rep < r.repeat; ++rep) {
    const double offset = rep * period;
    if (offset >= len) break;
    // Whole-sample offsets, so every repeat is an exact copy of the first one.
    const auto base = static_cast<std::size_t>(std::llround(offset * rate));
    for (std::size_t i = 0; i < r.notes.size(); ++i) {
      if (offset + r.notes[i].start >= len) continue;
      const auto first = base + static_cast<std::size_t>(
                                    std::llround(r.notes[i].start * static_cast<float>(rate)));
      renderNote(r.notes[i], i, first, rate, mix);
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
