#include "game/audio/AudioManager.h"

#include "engine/scene/Describe.h"

// Empty bodies: these operations are built out by the subsystem that owns them.
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace game {

AudioManager* AudioManager::ins = nullptr;
void AudioManager::playAudio(std::string_view clipName, eng::SoundSource* source, float volume, bool destroy, bool loopType) {}
void AudioManager::playAudio(eng::SoundClip* clip, eng::SoundSource* source, float volume, bool destroy, bool loopType) {}
void AudioManager::playAudio(std::string_view clipName, float volume, bool looptype) {}
void AudioManager::ButtonSound() {}
void AudioManager::removeObj(eng::SoundSource* sorce, bool stop) {}
void AudioManager::InGamebgMusicStart() {}
void AudioManager::InGamebgMusicStop() {}
void AudioManager::toggleMute() {}
eng::SoundClip* AudioManager::clipFor(std::string_view clipName) { return nullptr; }
std::vector<eng::SoundSource*> AudioManager::playing() const { return {}; }
void AudioManager::describe(eng::Describe& d) {}
void AudioManager::awake() {}
void AudioManager::onDestroy() {}
void AudioManager::play(std::string_view clipName, eng::SoundSource* source, float volume, bool destroy, bool loop) {}
eng::Routine AudioManager::_removeObj(eng::Weak<eng::SoundSource> sorce) { co_return; }
eng::Routine AudioManager::GameBgIE() { co_return; }
eng::Routine AudioManager::GameBgStopIE() { co_return; }

}  // namespace game
