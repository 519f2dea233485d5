#pragma once
// The sound synthesiser: clips are rendered at load time from short recipes in the scene file,
// so the game ships no recorded audio.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SoundClip.h"

namespace eng {

/// One voice of a recipe: a waveform with a pitch sweep, an ADSR envelope and vibrato, placed at
/// `start` seconds into the clip.
struct SynthNote {
  enum class Wave { Sine, Square, Saw, Triangle, Noise };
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
  float duty = 0.5f;         ///< square-wave duty cycle
};

/// A whole clip: layered notes, optionally repeated (a loop of a pattern for music).
struct SoundRecipe {
  int sampleRate = 22050;
  float duration = 0.f;  ///< clip length in seconds; 0 = end of the last note (after repeats)
  float gain = 1.f;      ///< master gain; the mix is soft-clipped into -1..1
  int repeat = 1;        ///< the notes are played this many times, `period` seconds apart
  float period = 0.f;    ///< 0 = the pattern's own length
  std::vector<SynthNote> notes;
};

/// Renders a recipe. Deterministic: the same recipe always gives the same samples.
std::unique_ptr<SoundClip> synthesize(const SoundRecipe& recipe);
/// The same clip, with its length known now and its samples synthesised when first asked for.
std::unique_ptr<SoundClip> synthesizeLater(const SoundRecipe& recipe);

/// Checks a recipe's numbers; returns an empty string when it is fine, else what is wrong
/// ("notes[2].duration: must be > 0"). Limits: sample rate 8000..48000, clip length at most
/// 120 s, at most 4096 notes.
std::string validateRecipe(const SoundRecipe& recipe);

}  // namespace eng
