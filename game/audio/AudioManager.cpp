/*
 * Plays clips on sound sources and keeps weak handles to the sources it has started. A named play
 * goes through play(), which looks the name up in kSounds, sets the clip and traces the event; a
 * play by clip skips that, and both end in playOn(), which starts the source, lists it and
 * arranges its release. toggleMute() and playing() walk that list. Background music stands apart
 * on its own source, with two named fade routines. `ins` is null until awake() has run.
 */
#include "game/audio/AudioManager.h"

#include <algorithm>

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/scene/Describe.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"

namespace game {

AudioManager* AudioManager::ins = nullptr;

namespace {

using Single = eng::SoundClip* AudioManager::*;
using Variants = std::vector<eng::SoundClip*> AudioManager::*;

// Every row sets exactly one of the two member pointers; clipFor() follows `variants` unchecked
// when `clip` is null. Member pointers let the constant table read whatever clips the manager
// holds at the time of the lookup.
struct SoundName {
  std::string_view name;
  Single clip;        // the one clip of the name, or
  Variants variants;  // its variants, one picked at random on every play
};

// The names callers pass need not match the members: "Click" selects ButtonClick and "HumanSteps"
// selects HumanStepsLong. BgMusic and MoneySpill have no row, so no name reaches them.
constexpr SoundName kSounds[] = {
    {"Click", &AudioManager::ButtonClick, nullptr},
    {"Push", &AudioManager::PushButton, nullptr},
    {"CarKey", &AudioManager::CarKey, nullptr},
    {"CarIgnition", &AudioManager::CarIgnition, nullptr},
    {"MessageAlert", &AudioManager::MessageAlert, nullptr},
    {"Alert", &AudioManager::AlertTune, nullptr},
    {"PoliceSiren", &AudioManager::PoliceSiren, nullptr},
    {"CarEngineLoop", &AudioManager::CarEngineLoop, nullptr},
    {"MoneyRain", &AudioManager::MoneyRain, nullptr},
    {"MoneyCollect", &AudioManager::MoneyCollect, nullptr},
    {"LevelClear", &AudioManager::LevelClear, nullptr},
    {"SuckedIn", &AudioManager::SuckedIn, nullptr},
    {"NitroBoost", &AudioManager::NitroBoost, nullptr},
    {"TrainHorn", &AudioManager::TrainHorn, nullptr},
    {"TrainBell", &AudioManager::TrainBell, nullptr},
    {"TrainEnigne", &AudioManager::TrainEnigne, nullptr},
    {"HumanSteps", &AudioManager::HumanStepsLong, nullptr},
    {"HumanCollide", &AudioManager::HumanCollide, nullptr},
    {"Money", nullptr, &AudioManager::Money},
    {"Angry", nullptr, &AudioManager::Angry},
    {"Horn", nullptr, &AudioManager::Horn},
    {"NotificationSoft", &AudioManager::NotificationSoft, nullptr},
    {"Star1", &AudioManager::Star1, nullptr},
    {"Star2", &AudioManager::Star2, nullptr},
    {"Star3", &AudioManager::Star3, nullptr},
    {"DayNoti", &AudioManager::DayNoti, nullptr},
    {"DarkNoti", &AudioManager::DarkNoti, nullptr},
    {"BgRunChase", &AudioManager::BgRunChase, nullptr},
    {"BurglarAlarm", &AudioManager::BurglarAlarm, nullptr},
    {"CorrectSound", &AudioManager::CorrectSound, nullptr},
    {"WrongSound", &AudioManager::WrongSound, nullptr},
    {"AlarmSound", &AudioManager::AlarmSound, nullptr},
    {"MetalHit", &AudioManager::MetalHit, nullptr},
    {"SoftTing", &AudioManager::SoftTing, nullptr},
    {"ItemCollect", &AudioManager::ItemCollect, nullptr},
};
// Adding or removing a row means changing this count too.
static_assert(std::size(kSounds) == 35);

const SoundName* findSound(std::string_view name) {
  for (const SoundName& s : kSounds)
    if (s.name == name) return &s;
  return nullptr;
}

// 15 steps of 0.1 s last 1.5 s, and 15 times 0.02 changes the volume by 0.3. Both fades share
// these values, so a full fade-out undoes a full fade-in.
constexpr int kFadeSteps = 15;
constexpr float kFadeStepSeconds = 0.1f;
constexpr float kFadeStepVolume = 0.02f;

}  // namespace

eng::SoundClip* AudioManager::clipFor(std::string_view clipName) {
  const SoundName* s = findSound(clipName);
  if (!s) return nullptr;
  if (s->clip) return this->*(s->clip);
  const std::vector<eng::SoundClip*>& v = this->*(s->variants);
  if (v.empty()) return nullptr;
  // Relies on range() leaving out its upper bound: with three variants the index must be 0, 1 or
  // 2.
  return v[static_cast<std::size_t>(scene().random().range(0, static_cast<int>(v.size())))];
}

void AudioManager::playAudio(std::string_view clipName, eng::SoundSource* source, float volume,
                             bool destroy, bool loopType) {
  play(clipName, source, volume, destroy, loopType);
}

void AudioManager::playAudio(eng::SoundClip* clip, eng::SoundSource* source, float volume,
                             bool destroy, bool loopType) {
  // This path bypasses play(), so it leaves no "sound" event in the trace.
  if (!source) return;
  source->setClip(clip);
  playOn(source, volume, destroy, loopType);
}

void AudioManager::playAudio(std::string_view clipName, float volume, bool looptype) {
  if (!audioTemp) return;
  // A name whose variant list is empty plays nothing: no clone is made for it.
  if (const SoundName* s = findSound(clipName); s && s->variants && (this->*(s->variants)).empty())
    return;
  eng::GameObject& copy = scene().clone(*audioTemp, &gameObject());
  eng::SoundSource* source = copy.getComponent<eng::SoundSource>();
  // Without a sound source the copy could play nothing and would stay behind as a child of the
  // manager.
  if (!source) {
    scene().destroy(copy);
    return;
  }
  // Keeps the clone from starting by itself; play() starts it once its clip is chosen.
  source->setPlayOnAwake(false);
  source->setLoop(looptype);
  // A one-shot clone is destroyed after its clip. A looping one has no end time, and removeObj()
  // stops and unlists it without destroying its object.
  play(clipName, source, volume, !looptype, looptype);
}

void AudioManager::ButtonSound() {
  playAudio("Click", 1.f, false);
}

void AudioManager::play(std::string_view clipName, eng::SoundSource* source, float volume,
                        bool destroy, bool loop) {
  if (!source) return;
  if (const SoundName* s = findSound(clipName)) {
    if (s->variants && (this->*(s->variants)).empty()) return;  // nothing to play
    // clipFor() is called once per play, since each call on a variant name draws a new random
    // number and may pick another clip.
    source->setClip(clipFor(clipName));
  }
  // Placed after the empty-list return, so a name with nothing to play leaves no event.
  scene().trace().event("sound", {{"name", clipName}, {"volume", volume}, {"loop", loop}});
  playOn(source, volume, destroy, loop);
}

void AudioManager::playOn(eng::SoundSource* source, float volume, bool destroy, bool loop) {
  source->setVolume(volume);
  source->play();
  source->setLoop(loop);
  // Every play takes the current state: a caller-owned source muted while it played and then
  // released would otherwise stay muted after the player unmutes.
  source->setMute(mute);
  // A source played again while still listed keeps its single entry.
  if (!listed(source)) playingList.push_back(source->gameObject().weak(source));
  // A source without a clip has nothing to wait for: it is released at once.
  const float length = source->clip() ? source->clip()->length() : 0.f;
  if (!loop) {
    if (source->clip())
      startRoutine(_removeObj(source->gameObject().weak(source)));
    else
      unlist(source);
  }
  // Does not depend on `loop`: with both set, the object still goes after one clip length.
  if (destroy) scene().destroy(source->gameObject(), length);
}

// The weak handle is taken by value, so it lives in the coroutine across the wait and reads null
// if the source dies meanwhile; unlist() then only sweeps out dead handles.
eng::Routine AudioManager::_removeObj(eng::Weak<eng::SoundSource> sorce) {
  const eng::SoundSource* s = sorce.get();
  const float length = s && s->clip() ? s->clip()->length() : 0.f;
  co_await eng::wait(length);
  // A one-shot clone is destroyed in this same frame, after this release.
  unlist(sorce.get());
}

bool AudioManager::listed(const eng::SoundSource* source) const {
  for (const auto& h : playingList)
    if (h.get() == source) return true;
  return false;
}

void AudioManager::unlist(const eng::SoundSource* source) {
  playingList.erase(std::remove_if(playingList.begin(), playingList.end(),
                                   [source](const eng::Weak<eng::SoundSource>& h) {
                                     const eng::SoundSource* s = h.get();
                                     return s == nullptr || s == source;
                                   }),
                    playingList.end());
}

std::vector<eng::SoundSource*> AudioManager::playing() const {
  std::vector<eng::SoundSource*> out;
  // The raw pointers are good only while their sources exist, so callers should not keep them.
  for (const auto& h : playingList)
    if (eng::SoundSource* s = h.get()) out.push_back(s);
  return out;
}

void AudioManager::removeObj(eng::SoundSource* sorce, bool /*stop*/) {
  if (!sorce) return;
  sorce->stop();
  unlist(sorce);
}

void AudioManager::InGamebgMusicStart() {
  if (!self || self->isPlaying()) return;
  stopRoutine("GameBgIE");
  stopRoutine("GameBgStopIE");
  // The routine waits before its first step, so the volume of 0 set below comes first and the
  // steps climb from there to 0.3. Both fades are stopped beforehand so that no older one also
  // moves the volume.
  startRoutine("GameBgIE", GameBgIE());
  self->setVolume(0.f);
  self->setLoop(true);
  self->play();
}

void AudioManager::InGamebgMusicStop() {
  stopRoutine("GameBgIE");
  // Stopping its own routine too makes a repeated call restart the fade from the current volume
  // instead of running two at once.
  stopRoutine("GameBgStopIE");
  startRoutine("GameBgStopIE", GameBgStopIE());
}

eng::Routine AudioManager::GameBgIE() {
  for (int i = 0; i < kFadeSteps; ++i) {
    co_await eng::wait(kFadeStepSeconds);
    if (self) self->setVolume(self->volume() + kFadeStepVolume);
  }
}

eng::Routine AudioManager::GameBgStopIE() {
  for (int i = 0; i < kFadeSteps; ++i) {
    co_await eng::wait(kFadeStepSeconds);
    if (self) self->setVolume(self->volume() - kFadeStepVolume);
  }
  // The music keeps playing through all the steps and pauses only when the fade runs to its end.
  if (self) self->pause();
}

void AudioManager::toggleMute() {
  const bool on = !mute;
  // Handles of sources destroyed meanwhile are skipped (and dropped).
  for (const auto& h : playingList)
    if (eng::SoundSource* s = h.get()) s->setMute(on);
  // No live source equals nullptr, so this removes dead handles alone.
  unlist(nullptr);
  mute = on;
  // The music source is started outside playOn(), which does the listing, so it needs its own
  // call.
  if (self) self->setMute(on);
}

// The field strings repeat the member names, spelling included ("TrainEnigne"), and are separate
// from the sound names in kSounds. playingList is left out because it is run-time state.
void AudioManager::describe(eng::Describe& d) {
  d.field("audioTemp", audioTemp);
  d.field("mute", mute);
  d.field("self", self);
  d.field("BgMusic", BgMusic);
  d.field("ButtonClick", ButtonClick);
  d.field("PushButton", PushButton);
  d.field("CarKey", CarKey);
  d.field("CarIgnition", CarIgnition);
  d.field("MessageAlert", MessageAlert);
  d.field("AlertTune", AlertTune);
  d.field("PoliceSiren", PoliceSiren);
  d.field("CarEngineLoop", CarEngineLoop);
  d.field("MoneyRain", MoneyRain);
  d.field("MoneyCollect", MoneyCollect);
  d.field("LevelClear", LevelClear);
  d.field("SuckedIn", SuckedIn);
  d.field("NitroBoost", NitroBoost);
  d.field("TrainHorn", TrainHorn);
  d.field("TrainBell", TrainBell);
  d.field("TrainEnigne", TrainEnigne);
  d.field("HumanStepsLong", HumanStepsLong);
  d.field("HumanCollide", HumanCollide);
  d.field("Money", Money);
  d.field("Angry", Angry);
  d.field("Horn", Horn);
  d.field("NotificationSoft", NotificationSoft);
  d.field("Star1", Star1);
  d.field("Star2", Star2);
  d.field("Star3", Star3);
  d.field("DayNoti", DayNoti);
  d.field("DarkNoti", DarkNoti);
  d.field("BgRunChase", BgRunChase);
  d.field("BurglarAlarm", BurglarAlarm);
  d.field("CorrectSound", CorrectSound);
  d.field("WrongSound", WrongSound);
  d.field("AlarmSound", AlarmSound);
  d.field("MetalHit", MetalHit);
  d.field("SoftTing", SoftTing);
  d.field("ItemCollect", ItemCollect);
  d.field("MoneySpill", MoneySpill);
  d.method("ButtonSound", &AudioManager::ButtonSound);
  d.method("InGamebgMusicStart", &AudioManager::InGamebgMusicStart);
  d.method("InGamebgMusicStop", &AudioManager::InGamebgMusicStop);
  d.method("toggleMute", &AudioManager::toggleMute);
}

void AudioManager::awake() {
  // The manager that awakes last takes over the pointer.
  ins = this;
}

void AudioManager::onDestroy() {
  // If B awoke after A, destroying A must leave `ins` pointing at B.
  if (ins == this) ins = nullptr;
}

}  // namespace game
