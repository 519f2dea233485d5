/*
 * Keeps a source's play state as arithmetic on the scene clock, with no help from a device. While
 * playing, the position follows from startTime_ and the pitch; while paused, it is held in
 * pausedPos_. AudioSystem reads this state and uses plays_ to notice a restart.
 */
#include "engine/audio/SoundSource.h"

#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundClip.h"
#include "engine/core/Clock.h"
#include "engine/scene/Describe.h"
#include "engine/scene/Scene.h"

namespace eng {

namespace {
constexpr float kMinPitch = 0.25f;
constexpr float kMaxPitch = 4.f;
}  // namespace

// Copies the settings only: the copy begins stopped, with no voice and no system, and registers in
// its own awake().
SoundSource::SoundSource(const SoundSource& o)
    : ComponentT<SoundSource>(o),
      clip_(o.clip_),
      volume_(o.volume_),
      pitch_(o.pitch_),
      loop_(o.loop_),
      mute_(o.mute_),
      playOnAwake_(o.playOnAwake_) {}

SoundSource::~SoundSource() {
  if (system_) system_->unregisterSource(*this);
}

void SoundSource::describe(Describe& d) {
  d.field("clip", clip_);
  d.field("volume", volume_);
  d.field("pitch", pitch_);
  d.field("loop", loop_);
  d.field("mute", mute_);
  d.field("playOnAwake", playOnAwake_);
}

void SoundSource::awake() {
  // Passing the stored values through their setters clamps any that were put in the fields without
  // them.
  setVolume(volume_);
  setPitch(pitch_);
  if (auto* sys = scene().findSystem<AudioSystem>()) {
    system_ = sys;
    sys->registerSource(*this);
  }
}

void SoundSource::start() {
  if (playOnAwake_) play();
}

void SoundSource::onDisable() {
  stop();
}

void SoundSource::onDestroy() {
  stop();
  if (system_) system_->unregisterSource(*this);
  system_ = nullptr;
}

void SoundSource::setClip(SoundClip* c) {
  if (c == clip_) return;
  stop();
  clip_ = c;
  ++changes_;
}

void SoundSource::setVolume(float v) {
  if (!(v >= 0.f)) v = 0.f;  // also catches NaN
  if (v > 1.f) v = 1.f;
  volume_ = v;
  ++changes_;
}

void SoundSource::setPitch(float p) {
  if (!(p >= kMinPitch)) p = kMinPitch;  // also catches NaN
  if (p > kMaxPitch) p = kMaxPitch;
  if (state_ == State::Playing) {
    // Keep the place in the clip: from now on it moves at the new rate.
    const double pos = elapsed();
    // With the clock at 10 and the position at 2 s, a new pitch of 2 gives a start time of 9, and
    // (10 - 9) * 2 is still 2.
    startTime_ = scene().clock().time() - pos / p;
  }
  pitch_ = p;
  ++changes_;
}

void SoundSource::play() {
  if (!clip_) return;
  state_ = State::Playing;
  startTime_ = scene().clock().time();
  pausedPos_ = 0.0;
  ++plays_;
  ++changes_;
}

void SoundSource::pause() {
  if (state_ != State::Playing) return;
  // A clip that has run out still has the state Playing, because nothing changes it when the time
  // passes.
  if (!isPlaying()) {  // already over
    state_ = State::Stopped;
    return;
  }
  pausedPos_ = elapsed();
  state_ = State::Paused;
  ++changes_;
}

void SoundSource::unPause() {
  if (state_ != State::Paused) return;
  state_ = State::Playing;
  // Uses the current pitch, which may have changed during the pause. Resuming from 1.5 s at pitch
  // 0.5 puts the start 3 s back.
  startTime_ = scene().clock().time() - pausedPos_ / pitch_;
  ++changes_;
}

void SoundSource::stop() {
  if (state_ == State::Stopped) return;
  state_ = State::Stopped;
  pausedPos_ = 0.0;
  ++changes_;
}

// Seconds of clip, not of scene time, and not wrapped or limited to the clip's length.
double SoundSource::elapsed() const {
  return (scene().clock().time() - startTime_) * pitch_;
}

bool SoundSource::isPlaying() const {
  if (state_ != State::Playing || !clip_) return false;
  if (loop_) return true;
  // The time rule of routine waits, so a release timer of the clip's length and the end of
  // play agree on the frame.
  return !timeReached(elapsed(), static_cast<double>(clip_->length()));
}

float SoundSource::playPosition() const {
  if (!clip_) return 0.f;
  const double len = clip_->length();
  double pos = state_ == State::Paused ? pausedPos_ : (state_ == State::Playing ? elapsed() : 0.0);
  // Also keeps fmod from dividing by zero. Below, 5.5 s into a looping 2 s clip gives 1.5.
  if (len <= 0) return 0.f;
  if (loop_)
    pos = std::fmod(pos, len);
  else if (pos > len)
    pos = len;
  return static_cast<float>(pos);
}

}  // namespace eng
