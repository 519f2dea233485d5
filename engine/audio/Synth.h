#pragma once
// The sound synthesiser: clips are rendered at load time from short recipes in the scene file,
// so the game ships no recorded audio.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SoundClip.h"

namespace eng {

/// One voice of a recipe: a waveform with a pitch sweep, an ADSR envelope, vibrato and an
/// optional filter, placed at `start` seconds into the clip. A chord plays the same note at
/// several intervals at once.
struct SynthNote {
  /// `Noise` is white noise held for half a cycle of the pitch (lower pitches sound darker);
  /// `Pink` and `Brown` are pitch-less noises whose energy falls by 3 and 6 dB per octave.
  enum class Wave { Sine, Square, Saw, Triangle, Noise, Pink, Brown };
  /// A resonant state-variable filter over the note's voice(s).
  enum class Filter { None, LowPass, HighPass, BandPass };
  Wave wave = Wave::Sine;
  float start = 0.f;         ///< seconds from the clip's beginning
  float duration = 0.2f;     ///< seconds, envelope included
  float startHz = 440.f;     ///< pitch at the note's start
  float endHz = 440.f;       ///< pitch at its end (exponential sweep)
  float volume = 1.f;        ///< 0..1
  float attack = 0.005f;     ///< seconds
  float decay = 0.05f;       ///< seconds
  float sustain = 0.7f;      ///< level 0..1 held after the decay
  float release = 0.05f;     ///< seconds at the end of `duration`
  float vibratoHz = 0.f;     ///< vibrato rate
  float vibratoDepth = 0.f;  ///< vibrato depth in semitones
  float noise = 0.f;         ///< 0..1 white noise mixed into a tonal wave
  float duty = 0.5f;         ///< square-wave duty cycle (the wave stays centred on zero)
  Filter filter = Filter::None;
  float cutoffHz = 1000.f;   ///< filter cutoff (centre for band-pass) at the note's start
  float cutoffEndHz = 0.f;   ///< cutoff at its end (exponential sweep); 0 = same as cutoffHz
  float resonance = 0.707f;  ///< filter Q, 0.5..20 (0.707: no peak)
  /// Intervals in semitones of the voices that sound together; empty = one voice at 0. The
  /// voices share the note's volume equally.
  std::vector<float> chord;
};

/// A whole clip: layered notes, optionally repeated (a loop of a pattern for music).
///
/// A looping recipe (`loop`) is rendered to play back to back with itself without a click:
/// whatever sounds past the clip's end (tails of late notes) is folded into its beginning, as
/// it would be heard in an endless loop; a note that covers the whole clip is held across the
/// seam (it sounds at its sustain level throughout, with its pitch and vibrato rounded to whole
/// cycles per clip) and its overrun is cross-faded into the first 30 ms, so noise and filters
/// join too.
struct SoundRecipe {
  int sampleRate = 22050;
  float duration = 0.f;  ///< clip length in seconds; 0 = end of the last note (after repeats)
  float gain = 1.f;      ///< master gain; the mix is soft-clipped into -1..1
  int repeat = 1;        ///< the notes are played this many times, `period` seconds apart
  float period = 0.f;    ///< 0 = the pattern's own length
  bool loop = false;     ///< render for seamless looping (see above)
  std::vector<SynthNote> notes;
};

/// Renders a recipe. Deterministic: the same recipe always gives the same samples.
std::unique_ptr<SoundClip> synthesize(const SoundRecipe& recipe);
/// The same clip, with its length known now and its samples synthesised when first asked for.
std::unique_ptr<SoundClip> synthesizeLater(const SoundRecipe& recipe);

/// Checks a recipe's numbers; returns an empty string when it is fine, else what is wrong
/// ("notes[2].duration: must be > 0"). Limits: sample rate 8000..48000, clip length at most
/// 120 s, at most 4096 notes, at most 8 chord voices a note, cutoffs 10..20000 Hz.
std::string validateRecipe(const SoundRecipe& recipe);

}  // namespace eng
