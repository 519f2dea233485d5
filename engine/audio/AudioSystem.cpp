/*
 * Mirrors the sound sources of a scene onto a limited pool of device voices. Sources register
 * themselves, and once per late phase sync() compares each one's state with what its voice was
 * last told, sending only the differences. A voice is bound when a source starts to sound and
 * returns to the free list when it stops. Without a device the sources still register, but nothing
 * is sent anywhere.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AlDevice.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

namespace eng {

AudioSystem::AudioSystem(Scene& scene, Output output, int loopbackRate)
    : scene_(scene), output_(output) {
  sources_.reserve(64);
  voices_.reserve(kMaxVoices);
  freeVoices_.reserve(kMaxVoices);
  std::string why;
  switch (output) {
    case Output::Null:
      break;
    case Output::Device:
      device_ = AlDevice::openDefault(why);
      if (!device_) log::warn("audio: %s; the game runs without sound", why.c_str());
      break;
    case Output::Loopback:
      device_ = AlDevice::openLoopback(loopbackRate, why);
      if (!device_) log::warn("audio: %s; the game runs without sound", why.c_str());
      break;
  }
}

AudioSystem::~AudioSystem() {
  // Sources may outlive the system, so their back pointers are cleared; otherwise their
  // destructors would call into a destroyed object.
  for (SoundSource* s : sources_) {
    s->voice = -1;
    s->system_ = nullptr;
  }
}

AudioSystem& AudioSystem::install(Scene& scene, Output output, int loopbackRate) {
  if (AudioSystem* existing = scene.findSystem<AudioSystem>()) return *existing;
  return scene.addSystem(std::make_unique<AudioSystem>(scene, output, loopbackRate));
}

bool AudioSystem::hasOutput() const {
  return device_ != nullptr;
}

void AudioSystem::registerSource(SoundSource& s) {
  if (std::find(sources_.begin(), sources_.end(), &s) == sources_.end()) sources_.push_back(&s);
}

void AudioSystem::unregisterSource(SoundSource& s) {
  // The voice must go back first, or it would stay bound to a source that nothing visits any more.
  if (s.voice >= 0) releaseVoice(s);
  sources_.erase(std::remove(sources_.begin(), sources_.end(), &s), sources_.end());
}

bool AudioSystem::renderLoopback(float* out, int frames) {
  if (output_ != Output::Loopback || !device_) return false;
  return device_->render(out, frames);
}

void AudioSystem::latePhase(Scene&) {
  if (!device_ || appPaused_) return;
  for (SoundSource* s : sources_) sync(*s);
}

void AudioSystem::setAppPaused(bool paused) {
  if (paused == appPaused_) return;
  appPaused_ = paused;
  if (!device_) return;
  for (std::size_t id = 0; id < voices_.size(); ++id) {
    Voice& v = voices_[id];
    const int voice = static_cast<int>(id);
    // Voices already paused for their source are not marked, so lifting the app's pause leaves
    // them paused.
    if (paused && v.clip && !v.paused && !v.appPaused) {
      device_->pause(voice);
      v.appPaused = true;
    } else if (!paused && v.appPaused) {
      device_->resume(voice);
      v.appPaused = false;
    }
  }
}

// Reuses a freed voice before making a new one, and returns -1 when the pool is full or the device
// refuses. The warning is given once, since sync() asks again on each pass for a source left
// waiting.
int AudioSystem::acquireVoice() {
  if (!freeVoices_.empty()) {
    const int v = freeVoices_.back();
    freeVoices_.pop_back();
    return v;
  }
  int v = -1;
  if (voices_.size() < kMaxVoices) v = device_->createVoice();
  if (v < 0) {
    if (!warnedFull_) log::warn("audio: no free voice; some sounds are not heard");
    warnedFull_ = true;
    return -1;
  }
  // The device numbers its voices in order, so the id is also the index here.
  voices_.emplace_back();
  return v;
}

void AudioSystem::releaseVoice(SoundSource& s) {
  const int v = s.voice;
  s.voice = -1;
  if (v < 0 || !device_) return;
  device_->resetVoice(v);
  // The fresh record matches what resetVoice() set, except that its gain of -1 equals no real
  // volume, so the next source's gain is sent.
  voices_[static_cast<std::size_t>(v)] = Voice{};
  freeVoices_.push_back(v);
}

// Brings one voice in line with its source. Past the first test the clip is not null, because both
// playing and paused require one.
void AudioSystem::sync(SoundSource& s) {
  const bool playing = s.isPlaying();
  const bool paused = s.isPaused() && s.clip() != nullptr;
  if (!playing && !paused) {
    // Stopped, over, or never started: the device is silent for it, and the voice goes back.
    if (s.voice >= 0) releaseVoice(s);
    return;
  }
  bool restart = false;
  if (s.voice < 0) {
    const int v = acquireVoice();
    if (v < 0) return;
    s.voice = v;
    restart = true;
  }
  const int id = s.voice;
  Voice& v = voices_[static_cast<std::size_t>(id)];
  if (v.clip != s.clip()) {
    if (!device_->setClip(id, *s.clip())) {
      releaseVoice(s);
      return;
    }
    v.clip = s.clip();
    restart = true;
  }
  // Catches play() being called again on a clip that is already sounding, which changes neither
  // the clip nor the playing state.
  if (v.plays != s.plays()) restart = true;

  const float gain = s.mute() ? 0.f : s.volume();
  if (gain != v.gain) {
    device_->setGain(id, gain);
    v.gain = gain;
  }
  if (s.loop() != v.loop) {
    device_->setLoop(id, s.loop());
    v.loop = s.loop();
  }

  if (restart) {
    // A new play() starts at 0; a voice bound late (after a pool shortage) joins where the
    // source is on the scene clock.
    device_->play(id, s.playPosition());
    v.plays = s.plays();
    v.paused = false;
    if (paused) {
      // Starting and pausing at once leaves the device holding the right position, so a later
      // resume() continues from there.
      device_->pause(id);
      v.paused = true;
    }
  } else if (paused && !v.paused) {
    device_->pause(id);
    v.paused = true;
  } else if (playing && v.paused) {
    device_->resume(id);
    v.paused = false;
  } else if (playing && v.loop && device_->finished(id)) {
    // Looping was switched on after the device had already played the clip out.
    device_->play(id, s.playPosition());
  }
}

}  // namespace eng
