#pragma once
// Private to engine/audio: the output behind an AudioSystem.

namespace eng {

class SoundClip;

/// A sound output driven by the AudioSystem: numbered voices, each playing one clip. Voice ids
/// are handed out in order from 0 and stay valid as long as the device.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  /// A new voice, or -1 when the device can make no more.
  virtual int createVoice() = 0;
  /// Stops the voice and takes its clip off (the voice is kept for reuse).
  virtual void resetVoice(int voice) = 0;
  /// Stops the voice and puts `clip` on it; each clip is uploaded once, on first use (the clip
  /// must outlive the device). False when the clip cannot be played (empty, or refused).
  virtual bool setClip(int voice, const SoundClip& clip) = 0;
  /// Plays the voice's clip from `offset` seconds.
  virtual void play(int voice, float offset) = 0;
  /// Freezes the voice where it is; resume() continues from there.
  virtual void pause(int voice) = 0;
  virtual void resume(int voice) = 0;
  virtual void setGain(int voice, float gain) = 0;
  virtual void setLoop(int voice, bool loop) = 0;
  /// Playback rate: 2 plays the clip twice as fast, an octave up.
  virtual void setPitch(int voice, float pitch) = 0;
  /// Whether the voice has run to its clip's end and stopped on its own.
  virtual bool finished(int voice) = 0;
  /// Loopback devices: renders `frames` stereo float frames into `out`. False otherwise.
  virtual bool render(float* /*out*/, int /*frames*/) { return false; }
};

}  // namespace eng
