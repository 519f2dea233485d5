#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/SceneSystem.h"

namespace eng {

class Scene;
class SoundSource;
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

  /// Installs an audio system on the scene (before loading or awaking it).
  static AudioSystem& install(Scene& scene, Output output, int loopbackRate = 44100);

  Output output() const { return output_; }
  /// True when sound actually reaches a device (or the loopback renderer).
  bool hasOutput() const;

  void registerSource(SoundSource& s);
  void unregisterSource(SoundSource& s);
  std::size_t sourceCount() const { return sources_.size(); }

  /// Loopback only: renders `frames` stereo frames of float samples into `out` (2 * frames).
  /// Returns false when there is no loopback device.
  bool renderLoopback(float* out, int frames);

  void latePhase(Scene&) override;

 private:
  Scene& scene_;
  Output output_;
  std::vector<SoundSource*> sources_;
  std::unique_ptr<AudioDevice> device_;
};

}  // namespace eng
