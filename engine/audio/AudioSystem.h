#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/SceneSystem.h"

namespace eng {

class Scene;
class SoundSource;
class SoundClip;
class AudioDevice;

/// Connects a scene's sound sources to an output device. The game logic never depends on the
/// device: the sources keep their own state on the scene clock (see SoundSource).
class AudioSystem : public SceneSystem {
 public:
  enum class Output {
    Null,      ///< no output at all (headless runs, most tests)
    Device,    ///< the default OpenAL device; silent (with one warning) when none opens
    Loopback,  ///< OpenAL Soft's in-process loopback renderer (tests that listen)
  };

  AudioSystem(Scene& scene, Output output = Output::Null, int loopbackRate = 44100);
  ~AudioSystem() override;

  /// Installs an audio system on the scene (before loading or awaking it). A scene that already
  /// has one keeps it.
  static AudioSystem& install(Scene& scene, Output output, int loopbackRate = 44100);

  Output output() const { return output_; }
  /// True when sound actually reaches a device (or the loopback renderer).
  bool hasOutput() const;

  void registerSource(SoundSource& s);
  void unregisterSource(SoundSource& s);
  std::size_t sourceCount() const { return sources_.size(); }
  /// Device voices made so far (they are pooled: a voice is reused once its source is silent).
  std::size_t voiceCount() const { return voices_.size(); }
  /// Voices currently bound to a source.
  std::size_t voicesInUse() const { return voices_.size() - freeVoices_.size(); }

  /// Loopback only: renders `frames` stereo frames of float samples into `out` (2 * frames).
  /// Returns false when there is no loopback device.
  bool renderLoopback(float* out, int frames);

  /// Mirrors every registered source onto the device: clip, play / pause / stop, restart on a
  /// new play(), gain (0 when muted) and looping. Does nothing while the app is paused.
  void latePhase(Scene&) override;

  /// The app's pause: freezes every voice that is sounding where it is (true), and lets exactly
  /// those go on from there (false). The sources' own state is untouched: the scene clock stops
  /// with the app, so they stay in step with the device. Repeated calls are harmless.
  void setAppPaused(bool paused);
  bool appPaused() const { return appPaused_; }

  /// At most this many device voices are made; sources beyond it stay silent until one frees.
  static constexpr std::size_t kMaxVoices = 128;

 private:
  struct Voice {
    const SoundClip* clip = nullptr;
    std::uint32_t plays = 0;
    float gain = -1.f;
    bool loop = false;
    bool paused = false;     // paused for its source
    bool appPaused = false;  // frozen by the app's pause
  };
  void sync(SoundSource& s);
  int acquireVoice();
  void releaseVoice(SoundSource& s);

  Scene& scene_;
  Output output_;
  std::vector<SoundSource*> sources_;
  std::unique_ptr<AudioDevice> device_;
  std::vector<Voice> voices_;    // by device voice id
  std::vector<int> freeVoices_;  // ids of voices bound to no source
  bool warnedFull_ = false;
  bool appPaused_ = false;
};

}  // namespace eng
