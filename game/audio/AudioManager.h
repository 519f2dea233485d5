#pragma once
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Weak.h"

namespace eng {
class GameObject;
class SoundClip;
class SoundSource;
}  // namespace eng

namespace game {

/// Named sounds on callers' sources or on throw-away clones of a template, background music
/// fades and mute.
///
/// A sound name selects its clip by exact, case-sensitive comparison; "Money", "Angry" and
/// "Horn" pick one of their variants at random on every play. A name outside the table leaves
/// the source's own clip in place. A name whose variant list is empty plays nothing at all.
/// Every named play is traced as a "sound" event.
class AudioManager : public eng::ComponentT<AudioManager> {
 public:
  /// The scene's audio manager; set when the component is created.
  static AudioManager* ins;

  /// Template holding a sound source; cloned for every sound played by name alone.
  eng::GameObject* audioTemp = nullptr;
  /// Mute state of every listed source and of the music; not kept between runs.
  bool mute = false;
  /// The background-music source.
  eng::SoundSource* self = nullptr;
  /// Authored, read by no operation.
  eng::SoundClip* BgMusic = nullptr;
  eng::SoundClip *ButtonClick = nullptr, *PushButton = nullptr, *CarKey = nullptr,
                 *CarIgnition = nullptr, *MessageAlert = nullptr, *AlertTune = nullptr,
                 *PoliceSiren = nullptr, *CarEngineLoop = nullptr, *MoneyRain = nullptr,
                 *MoneyCollect = nullptr, *LevelClear = nullptr, *SuckedIn = nullptr,
                 *NitroBoost = nullptr, *TrainHorn = nullptr, *TrainBell = nullptr,
                 *TrainEnigne = nullptr, *HumanStepsLong = nullptr, *HumanCollide = nullptr;
  std::vector<eng::SoundClip*> Money, Angry, Horn;
  eng::SoundClip *NotificationSoft = nullptr, *Star1 = nullptr, *Star2 = nullptr, *Star3 = nullptr,
                 *DayNoti = nullptr, *DarkNoti = nullptr, *BgRunChase = nullptr,
                 *BurglarAlarm = nullptr, *CorrectSound = nullptr, *WrongSound = nullptr,
                 *AlarmSound = nullptr, *MetalHit = nullptr, *SoftTing = nullptr,
                 *ItemCollect = nullptr;
  eng::SoundClip* MoneySpill = nullptr;

  /// Plays the named sound on the caller's source (which the manager never owns). A non-looping
  /// play leaves the playing list after the clip's length; with `destroy` the source's object
  /// is destroyed at that time too. A looping one stays listed until removeObj.
  void playAudio(std::string_view clipName, eng::SoundSource* source, float volume, bool destroy,
                 bool loopType);
  /// Puts `clip` on the caller's source and plays it like a named play.
  void playAudio(eng::SoundClip* clip, eng::SoundSource* source, float volume, bool destroy,
                 bool loopType);
  /// Plays the named sound on a fresh clone of audioTemp, a child of the manager; a non-looping
  /// clone is released and destroyed when its clip has played, a looping one lives on.
  void playAudio(std::string_view clipName, float volume, bool looptype);
  /// "Click" at volume 1 on a one-shot clone.
  void ButtonSound();
  /// Stops `sorce` and removes it from the playing list; `stop` is not read.
  void removeObj(eng::SoundSource* sorce, bool stop);
  /// Fades the music in to 0.3 over 1.5 s, unless it is playing already.
  void InGamebgMusicStart();
  /// Fades the music out by 0.3 over 1.5 s from wherever it is, then pauses it.
  void InGamebgMusicStop();
  /// Flips `mute` and applies it to every listed source and to the music; every later play
  /// sets its source to the new state.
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
  // Steps of a play after the clip is chosen: volume, play, looping, mute, listing, release.
  void playOn(eng::SoundSource* source, float volume, bool destroy, bool loop);
  bool listed(const eng::SoundSource* source) const;
  // Removes `source` and every handle whose source no longer exists.
  void unlist(const eng::SoundSource* source);
  eng::Routine _removeObj(eng::Weak<eng::SoundSource> sorce);
  eng::Routine GameBgIE();
  eng::Routine GameBgStopIE();
  std::vector<eng::Weak<eng::SoundSource>> playingList;
};

}  // namespace game
