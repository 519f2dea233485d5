#pragma once
#include <cstdint>

#include "engine/scene/Component.h"

namespace eng {

class SoundClip;
class AudioSystem;

/// Plays a SoundClip. Its state is kept on the scene clock, whatever the output device: a
/// source is playing from play() until its clip's length has passed (a looping one until
/// stop()), so headless runs and tests see exactly what a player would hear.
class SoundSource : public ComponentT<SoundSource> {
 public:
  SoundSource() = default;
  SoundSource(const SoundSource& o);
  ~SoundSource() override;

  SoundClip* clip() const { return clip_; }
  /// Changing the clip stops the source.
  void setClip(SoundClip* c);
  /// 0..1; values outside are held at the nearest end.
  float volume() const { return volume_; }
  void setVolume(float v);
  bool loop() const { return loop_; }
  void setLoop(bool on) {
    loop_ = on;
    ++changes_;
  }
  /// Playback rate, 0.25..4 (values outside are held at the nearest end): 2 plays the clip an
  /// octave up in half the time, and the source's time on the scene clock follows it.
  float pitch() const { return pitch_; }
  void setPitch(float p);
  bool mute() const { return mute_; }
  void setMute(bool on) {
    mute_ = on;
    ++changes_;
  }
  /// Whether the source starts playing when it is first enabled.
  bool playOnAwake() const { return playOnAwake_; }
  void setPlayOnAwake(bool on) { playOnAwake_ = on; }

  /// Plays the clip from its beginning (a paused source starts over too). No clip: nothing.
  void play();
  /// Freezes the play position; unPause() continues from it.
  void pause();
  void unPause();
  void stop();
  /// True from play() until the clip's length has passed on the scene clock (looping: until
  /// stop()); false while paused or stopped.
  bool isPlaying() const;
  bool isPaused() const { return state_ == State::Paused; }
  /// Play position in seconds (wrapped for a looping source).
  float playPosition() const;
  /// Bumped whenever play state, clip, volume, pitch, loop or mute changes (for output
  /// devices).
  std::uint32_t changes() const { return changes_; }
  /// Bumped by each play() (so devices can restart the voice).
  std::uint32_t plays() const { return plays_; }

  void describe(Describe& d) override;
  void awake() override;
  void start() override;
  void onDisable() override;
  void onDestroy() override;

  /// Output device slot; managed by the AudioSystem.
  int voice = -1;

 private:
  friend class AudioSystem;  // clears system_ when it goes first
  enum class State { Stopped, Playing, Paused };
  double elapsed() const;

  SoundClip* clip_ = nullptr;
  float volume_ = 1.f;
  float pitch_ = 1.f;
  bool loop_ = false;
  bool mute_ = false;
  bool playOnAwake_ = false;
  State state_ = State::Stopped;
  double startTime_ = 0.0;  // scene time at which position 0 was (virtually) played
  double pausedPos_ = 0.0;  // play position frozen by pause(), in seconds of the clip
  std::uint32_t changes_ = 0;
  std::uint32_t plays_ = 0;
  AudioSystem* system_ = nullptr;
};

}  // namespace eng
