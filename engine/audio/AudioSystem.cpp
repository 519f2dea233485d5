#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/SoundSource.h"
#include "engine/scene/Scene.h"

namespace eng {

// Output devices plug in behind this interface; the null output has none.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
};

AudioSystem::AudioSystem(Scene& scene, Output output, int /*loopbackRate*/)
    : scene_(scene), output_(output) {
  sources_.reserve(64);
}

AudioSystem::~AudioSystem() {
  for (SoundSource* s : sources_) s->voice = -1;
}

AudioSystem& AudioSystem::install(Scene& scene, Output output, int loopbackRate) {
  if (AudioSystem* existing = scene.findSystem<AudioSystem>()) return *existing;
  return scene.addSystem(std::make_unique<AudioSystem>(scene, output, loopbackRate));
}

bool AudioSystem::hasOutput() const { return device_ != nullptr; }

void AudioSystem::registerSource(SoundSource& s) {
  if (std::find(sources_.begin(), sources_.end(), &s) == sources_.end()) sources_.push_back(&s);
}

void AudioSystem::unregisterSource(SoundSource& s) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), &s), sources_.end());
}

bool AudioSystem::renderLoopback(float* /*out*/, int /*frames*/) { return false; }

void AudioSystem::latePhase(Scene&) {}

}  // namespace eng
