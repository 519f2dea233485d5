#pragma once
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"

namespace eng {
class GameObject;
class SoundClip;
class SoundSource;
}  // namespace eng

namespace game {

/// Named sounds on callers' sources or on throw-away clones of a template, background music
/// fades and mute.
class AudioManager : public eng::ComponentT<AudioManager> {
 public:
  static AudioManager* ins;

  eng::GameObject* audioTemp = nullptr;
  bool mute = false;
  eng::SoundSource* self = nullptr;
  eng::SoundClip* BgMusic = nullptr;
  eng::SoundClip *ButtonClick = nullptr, *PushButton = nullptr, *CarKey = nullptr,
                 *CarIgnition = nullptr, *MessageAlert = nullptr, *AlertTune = nullptr,
                 *PoliceSiren = nullptr, *CarEngineLoop = nullptr, *MoneyRain = nullptr,
                 *MoneyCollect = nullptr, *LevelClear = nullptr, *SuckedIn = nullptr,
                 *NitroBoost = nullptr, *TrainHorn = nullptr, *TrainBell = nullptr,
                 *TrainEnigne = nullptr, *HumanStepsLong = nullptr, *HumanCollide = nullptr;
  std::vector<eng::SoundClip*> Money, Angry, Horn;
  eng::SoundClip *NotificationSoft = nullptr, *Star1 = nullptr, *Star2 = nullptr,
                 *Star3 = nullptr, *DayNoti = nullptr, *DarkNoti = nullptr,
                 *BgRunChase = nullptr, *BurglarAlarm = nullptr, *CorrectSound = nullptr,
                 *WrongSound = nullptr, *AlarmSound = nullptr, *MetalHit = nullptr,
                 *SoftTing = nullptr, *ItemCollect = nullptr;
  eng::SoundClip* MoneySpill = nullptr;

  /// Plays the named sound on the caller's source.
  void playAudio(std::string_view clipName, eng::SoundSource* source, float volume, bool destroy,
                 bool loopType);
  /// Puts `clip` on the caller's source and plays it.
  void playAudio(eng::SoundClip* clip, eng::SoundSource* source, float volume, bool destroy,
                 bool loopType);
  /// Plays the named sound on a fresh clone of audioTemp.
  void playAudio(std::string_view clipName, float volume, bool looptype);
  void ButtonSound();
  /// Stops `sorce` and removes it from the playing list; `stop` is not read.
  void removeObj(eng::SoundSource* sorce, bool stop);
  void InGamebgMusicStart();
  void InGamebgMusicStop();
  void toggleMute();

  /// The clip a sound name selects (a random variant for "Money", "Angry", "Horn"), or nullptr
  /// for a name outside the table.
  eng::SoundClip* clipFor(std::string_view clipName);
  /// Sources started and not yet released, in order (dead ones skipped).
  std::vector<eng::SoundSource*> playing() const;

  void describe(eng::Describe& d) override;
  void awake() override;
  void onDestroy() override;

 private:
  void play(std::string_view clipName, eng::SoundSource* source, float volume, bool destroy,
            bool loop);
  eng::Routine _removeObj(eng::Weak<eng::SoundSource> sorce);
  eng::Routine GameBgIE();
  eng::Routine GameBgStopIE();
  std::vector<eng::Weak<eng::SoundSource>> playingList;
};

}  // namespace game
