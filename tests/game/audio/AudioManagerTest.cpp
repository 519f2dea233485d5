/*
 * Checks how the audio manager turns sound names into clips, plays them on a caller's source or on
 * a clone of a template, lists what is playing and releases it when the clip's time is up. Every
 * test builds its own Rig, which wires a manager into a fresh scene, and then moves time by
 * stepping that scene. The outcome is read from the sources, from the manager's playing list and
 * from the trace kept in memory. Timings follow from clip lengths and the step size, so changing
 * either in the Rig shifts the expected values in many tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/audio/AudioManager.h"
#include "tests/support/TestScene.h"

namespace {

using eng::SoundClip;
using eng::SoundSource;
using game::AudioManager;

// A manager with a clip in every field, a clone template and a music source.
struct Rig {
  test::TestScene ts;
  AudioManager* audio;
  // The object that sourceless plays copy. It sits outside the manager, so it is not counted by
  // clones().
  eng::GameObject* temp;
  SoundClip* tempClip;
  // Assigned to the manager's self field, the source that the music start and stop calls act on.
  SoundSource* music;
  SoundSource* src;  // a caller's own source
  // Stays on src until a play replaces it, which lets tests tell "kept its clip" from "got a new
  // one".
  SoundClip* ownClip;

  // Makes a silent clip of the given length and hands it to the scene's assets. The returned
  // pointer does not own the clip and is valid only while the Rig's scene lives.
  SoundClip* clip(const std::string& name, float seconds) {
    // Adding 0.5 before the cast rounds to the nearest sample instead of cutting down: 0.5 seconds
    // gives 500.5, stored as 500 samples, which at a rate of 1000 last half a second.
    std::vector<float> samples(static_cast<std::size_t>(seconds * 1000.f + 0.5f), 0.f);
    return ts.scene.assets().add(name, std::make_unique<SoundClip>(std::move(samples), 1000));
  }

  explicit Rig(float dt = 0.1f) {
    ts.dt = dt;
    // Must come before any play, as soundEvents() reads the lines kept in memory.
    ts.scene.trace().toMemory();
    auto& mgr = ts.make("Audio");
    // The manager is moved off the origin on purpose. A clone that took the template's (1, 2, 3)
    // as a local position would end up at (6, 2, 3), and the clone test would notice.
    mgr.transform().setPosition(eng::Vec3(5.f, 0.f, 0.f));
    audio = &mgr.addComponent<AudioManager>();
    temp = &ts.make("audioTemp");
    temp->transform().setPosition(eng::Vec3(1.f, 2.f, 3.f));
    tempClip = clip("template", 0.7f);
    auto& ts0 = temp->addComponent<SoundSource>();
    ts0.setClip(tempClip);
    // Turned on here so that the later check for playOnAwake being false on a clone proves that
    // the play switched it off.
    ts0.setPlayOnAwake(true);
    audio->audioTemp = temp;
    auto& m = ts.make("music");
    music = &m.addComponent<SoundSource>();
    music->setClip(clip("music", 30.f));
    audio->self = music;
    auto& caller = ts.make("caller");
    src = &caller.addComponent<SoundSource>();
    ownClip = clip("own", 0.9f);
    src->setClip(ownClip);
    // Each field gets a clip of its own, so comparing pointers is enough to tell which field a
    // name selected.
    for (auto& [name, field] : singles()) audio->*field = clip(name, 0.5f);
    audio->Money = {clip("Money0", 0.5f)};
    audio->Angry = {clip("Angry0", 0.5f), clip("Angry1", 0.5f)};
    // Three variants, matching the indices 0 to 2 that the scripted draws use.
    audio->Horn = {clip("Horn0", 0.5f), clip("Horn1", 0.6f), clip("Horn2", 0.7f)};
    // Waking comes last, when the template, the music source and the clips are already in place.
    ts.awake();
  }

  // Sound names with a single clip, and the field each selects.
  static std::vector<std::pair<std::string, SoundClip * AudioManager::*>> singles() {
    // The sound name and the field name often differ, as with Push and PushButton or Alert and
    // AlertTune. Names that choose among several clips (Money, Angry, Horn) are left out, because
    // their fields are lists and do not fit this pointer type.
    return {{"Click", &AudioManager::ButtonClick},
            {"Push", &AudioManager::PushButton},
            {"CarKey", &AudioManager::CarKey},
            {"CarIgnition", &AudioManager::CarIgnition},
            {"MessageAlert", &AudioManager::MessageAlert},
            {"Alert", &AudioManager::AlertTune},
            {"PoliceSiren", &AudioManager::PoliceSiren},
            {"CarEngineLoop", &AudioManager::CarEngineLoop},
            {"MoneyRain", &AudioManager::MoneyRain},
            {"MoneyCollect", &AudioManager::MoneyCollect},
            {"LevelClear", &AudioManager::LevelClear},
            {"SuckedIn", &AudioManager::SuckedIn},
            {"NitroBoost", &AudioManager::NitroBoost},
            {"TrainHorn", &AudioManager::TrainHorn},
            {"TrainBell", &AudioManager::TrainBell},
            {"TrainEnigne", &AudioManager::TrainEnigne},
            {"HumanSteps", &AudioManager::HumanStepsLong},
            {"HumanCollide", &AudioManager::HumanCollide},
            {"NotificationSoft", &AudioManager::NotificationSoft},
            {"Star1", &AudioManager::Star1},
            {"Star2", &AudioManager::Star2},
            {"Star3", &AudioManager::Star3},
            {"DayNoti", &AudioManager::DayNoti},
            {"DarkNoti", &AudioManager::DarkNoti},
            {"BgRunChase", &AudioManager::BgRunChase},
            {"BurglarAlarm", &AudioManager::BurglarAlarm},
            {"CorrectSound", &AudioManager::CorrectSound},
            {"WrongSound", &AudioManager::WrongSound},
            {"AlarmSound", &AudioManager::AlarmSound},
            {"MetalHit", &AudioManager::MetalHit},
            {"SoftTing", &AudioManager::SoftTing},
            {"ItemCollect", &AudioManager::ItemCollect}};
  }

  // Finds clones as the manager's children that carry a source, read afresh on each call. A child
  // without a source is skipped, and the pointers go stale once a clone is destroyed.
  std::vector<SoundSource*> clones() const {
    std::vector<SoundSource*> out;
    for (eng::Transform* c : audio->transform().children())
      if (auto* s = c->gameObject().getComponent<SoundSource>()) out.push_back(s);
    return out;
  }
  // Compares addresses only, so the source itself is not read.
  bool listed(SoundSource* s) const {
    auto p = audio->playing();
    return std::find(p.begin(), p.end(), s) != p.end();
  }
  // Picks the sound entries out of the trace by matching text, so it depends on the exact spelling
  // and spacing of the written lines.
  std::vector<std::string> soundEvents() {
    std::vector<std::string> out;
    for (const auto& l : ts.scene.trace().lines())
      if (l.find("\"ev\":\"sound\"") != std::string::npos) out.push_back(l);
    return out;
  }
};

// ---------------------------------------------------------------------------------------------
// Names.

TEST(SoundNames, EveryNameSelectsItsClip) {
  Rig r;
  const auto names = Rig::singles();
  // 32 single names plus Money, Angry and Horn make 35. Adding a sound name means extending the
  // table and this number.
  ASSERT_EQ(names.size() + 3, 35u);
  for (const auto& [name, field] : names) {
    SCOPED_TRACE(name);
    EXPECT_EQ(r.audio->clipFor(name), r.audio->*field);
    // The same source is reused with no time passing, so each play must replace the clip left by
    // the one before.
    r.audio->playAudio(name, r.src, 0.4f, false, false);
    EXPECT_EQ(r.src->clip(), r.audio->*field);
    EXPECT_TRUE(r.src->isPlaying());
  }
  EXPECT_EQ(r.audio->clipFor("Money"), r.audio->Money[0]);
  // Kept in a variable because each lookup may pick another variant; calling clipFor once per
  // comparison could fail by chance.
  const SoundClip* angry = r.audio->clipFor("Angry");
  EXPECT_TRUE(angry == r.audio->Angry[0] || angry == r.audio->Angry[1]);
  const SoundClip* horn = r.audio->clipFor("Horn");
  EXPECT_NE(std::find(r.audio->Horn.begin(), r.audio->Horn.end(), horn), r.audio->Horn.end());
}

class UnknownNameTest : public ::testing::TestWithParam<const char*> {};

// An unknown name is not an error: the play goes ahead with whatever clip the source already has,
// with the usual volume and listing, while clipFor reports null.
TEST_P(UnknownNameTest, SourcePlaysItsOwnClip) {
  Rig r;
  r.audio->playAudio(GetParam(), r.src, 0.6f, false, false);
  EXPECT_EQ(r.src->clip(), r.ownClip);
  EXPECT_TRUE(r.src->isPlaying());
  EXPECT_FLOAT_EQ(r.src->volume(), 0.6f);
  EXPECT_TRUE(r.listed(r.src));
  EXPECT_EQ(r.audio->clipFor(GetParam()), nullptr);

  // On a clone: the template's clip.
  r.audio->playAudio(GetParam(), 1.f, false);
  // Exactly one, since the first play used the caller's source and needed no clone.
  ASSERT_EQ(r.clones().size(), 1u);
  EXPECT_EQ(r.clones()[0]->clip(), r.tempClip);
}

// Lower-case forms, field names that are not sound names, and names read by no play.
INSTANTIATE_TEST_SUITE_P(Table, UnknownNameTest,
                         ::testing::Values("click", "CLICK", "", "Horns", "horn", "ButtonClick",
                                           "PushButton", "AlertTune", "HumanStepsLong",
                                           "MoneySpill", "BgMusic", "Click "));

TEST(SoundNames, ScriptedDrawsPickHornVariants) {
  Rig r;
  // Each scripted number is the index of the variant to pick, so 2, 0, 1, 2 must give the third,
  // first, second and third horn.
  r.ts.scene.random().script({2, 0, 1, 2});
  std::vector<const SoundClip*> got;
  for (int i = 0; i < 4; ++i) {
    r.audio->playAudio("Horn", r.src, 1.f, false, false);
    got.push_back(r.src->clip());
  }
  EXPECT_EQ(got, (std::vector<const SoundClip*>{r.audio->Horn[2], r.audio->Horn[0],
                                                r.audio->Horn[1], r.audio->Horn[2]}));
  // Only the variant names draw.
  const auto before = r.ts.scene.random().draws();
  r.audio->playAudio("Click", r.src, 1.f, false, false);
  r.audio->playAudio("nope", r.src, 1.f, false, false);
  EXPECT_EQ(r.ts.scene.random().draws(), before);
}

TEST(SoundNames, HornVariantsAreEquallyLikelyAndMoneyAlwaysItsOnlyClip) {
  Rig r;
  std::map<const SoundClip*, int> count;
  constexpr int kPlays = 3000;
  for (int i = 0; i < kPlays; ++i) ++count[r.audio->clipFor("Horn")];
  ASSERT_EQ(count.size(), 3u);
  for (const SoundClip* c : r.audio->Horn) {
    // With 3000 plays each of the three horns is expected 1000 times, with a standard deviation of
    // about 26. The margin of 100 is nearly four deviations, wide enough for chance but not for a
    // skewed pick.
    EXPECT_GT(count[c], 900);
    EXPECT_LT(count[c], 1100);
  }
  for (int i = 0; i < 50; ++i) ASSERT_EQ(r.audio->clipFor("Money"), r.audio->Money[0]);
}

// A known name with no variants differs from an unknown name: the source does not fall back to its
// own clip, and the play stops before it lists, traces or schedules anything.
TEST(SoundNames, EmptyVariantListPlaysNothing) {
  Rig r;
  r.audio->Horn.clear();
  r.audio->playAudio("Horn", r.src, 0.3f, true, false);
  EXPECT_EQ(r.src->clip(), r.ownClip);
  EXPECT_FALSE(r.src->isPlaying());
  EXPECT_FALSE(r.listed(r.src));
  const std::size_t objects = r.ts.scene.objectCount();
  r.audio->playAudio("Horn", 1.f, false);
  EXPECT_EQ(r.ts.scene.objectCount(), objects);  // no clone either
  // Longer than the 0.9 seconds of the source's own clip, so a destroy scheduled by that length
  // would have happened by now.
  r.ts.simulate(2.0);
  EXPECT_TRUE(r.ts.scene.alive(r.src->gameObject().id()));  // destroy was not acted on
  EXPECT_TRUE(r.soundEvents().empty());
}

// ---------------------------------------------------------------------------------------------
// The steps of a play.

TEST(Play, SetsVolumeLoopMuteAndTracesTheSound) {
  Rig r;
  // With a source, the arguments after the volume are destroy and then loop. The overload without
  // a source takes only loop after the volume.
  r.audio->playAudio("CarEngineLoop", r.src, 0.25f, false, true);
  EXPECT_FLOAT_EQ(r.src->volume(), 0.25f);
  EXPECT_TRUE(r.src->loop());
  EXPECT_FALSE(r.src->mute());
  ASSERT_EQ(r.soundEvents().size(), 1u);
  // Matches a piece of the written line, so the order of the keys and the way 0.25 is printed are
  // part of the check.
  EXPECT_NE(r.soundEvents()[0].find(R"("name":"CarEngineLoop","volume":0.25,"loop":true)"),
            std::string::npos)
      << r.soundEvents()[0];
  r.ts.simulate(10.0);  // a looping sound stays listed until removeObj
  EXPECT_TRUE(r.src->isPlaying());
  EXPECT_TRUE(r.listed(r.src));
}

TEST(Play, TakesTheManagersMuteWhateverTheSourceHad) {
  // (manager muted, source muted before the play)
  const bool rows[][2] = {{false, false}, {false, true}, {true, false}, {true, true}};
  // Covers all four combinations with a new Rig each, because toggleMute flips the state and would
  // carry over to the next row.
  for (const auto& row : rows) {
    Rig r;
    if (row[0]) r.audio->toggleMute();
    r.src->setMute(row[1]);
    r.audio->playAudio("Click", r.src, 1.f, false, false);
    EXPECT_EQ(r.src->mute(), row[0]) << "manager " << row[0] << ", source " << row[1];
  }
}

// The first play is due for release at 0.5. The second starts at 0.2 and sounds until 0.7, but it
// neither adds a second entry nor moves the release, so between 0.5 and 0.7 the source plays
// unlisted.
TEST(Play, NonLoopingTwiceOnOneSourceIsListedOnceAndLeavesAtTheFirstLength) {
  Rig r(0.1f);
  r.audio->playAudio("Click", r.src, 1.f, false, false);  // 0.5 s
  r.ts.step(2);
  r.audio->playAudio("Click", r.src, 1.f, false, false);
  EXPECT_EQ(r.audio->playing().size(), 1u);
  r.ts.step(2);  // t = 0.4
  EXPECT_TRUE(r.listed(r.src));
  r.ts.step();  // t = 0.5: the first play's length
  EXPECT_FALSE(r.listed(r.src));
  EXPECT_TRUE(r.src->isPlaying());  // the second play still sounds
  r.ts.simulate(1.0);
  EXPECT_TRUE(r.audio->playing().empty());
}

TEST(Play, DestroyFlagDestroysTheCallersObjectAfterTheClip) {
  Rig r(0.1f);
  // The id is taken up front, since the source pointer must not be used once the object is
  // destroyed.
  const eng::ObjectId id = r.src->gameObject().id();
  r.audio->playAudio("SoftTing", r.src, 1.f, true, false);  // 0.5 s
  // Four steps of 0.1 stop just short of the 0.5 second clip; the fifth reaches it.
  r.ts.step(4);
  EXPECT_TRUE(r.ts.scene.alive(id));
  r.ts.step();
  EXPECT_FALSE(r.ts.scene.alive(id));
  EXPECT_TRUE(r.audio->playing().empty());
}

TEST(Play, ClipOverloadPutsTheClipOnAndPlays) {
  Rig r;
  r.audio->playAudio(r.audio->Star2, r.src, 0.5f, false, false);
  EXPECT_EQ(r.src->clip(), r.audio->Star2);
  EXPECT_TRUE(r.src->isPlaying());
  EXPECT_TRUE(r.listed(r.src));
}

// A known name whose field is null puts that null on the source, unlike an unknown name, which
// leaves the clip alone. With no length to wait for, the entry is gone at once and the destroy is
// done by the next step.
TEST(Play, SourceWithoutAClipIsReleasedAtOnce) {
  Rig r;
  r.audio->CarIgnition = nullptr;
  r.audio->playAudio("CarIgnition", r.src, 1.f, true, false);
  EXPECT_EQ(r.src->clip(), nullptr);
  EXPECT_FALSE(r.listed(r.src));
  const eng::ObjectId id = r.src->gameObject().id();
  r.ts.step();
  EXPECT_FALSE(r.ts.scene.alive(id));
}

// ---------------------------------------------------------------------------------------------
// One-shot clones.

TEST(Clones, ButtonSoundPlaysClickOnAFreshCloneReleasedAndDestroyedTogether) {
  Rig r(0.1f);
  r.audio->ButtonSound();
  ASSERT_EQ(r.clones().size(), 1u);
  SoundSource* c = r.clones()[0];
  // The loop below asks the scene about this id instead of touching the clone, which is destroyed
  // halfway through.
  const eng::ObjectId id = c->gameObject().id();
  EXPECT_EQ(c->clip(), r.audio->ButtonClick);
  EXPECT_FLOAT_EQ(c->volume(), 1.f);
  EXPECT_FALSE(c->loop());
  EXPECT_FALSE(c->playOnAwake());
  EXPECT_TRUE(c->isPlaying());
  EXPECT_TRUE(r.listed(c));
  // A child of the manager, at the template's place in the world.
  EXPECT_EQ(c->transform().parent(), &r.audio->transform());
  EXPECT_NEAR(glm::length(c->transform().position() - eng::Vec3(1.f, 2.f, 3.f)), 0.f, 1e-5f);
  for (int i = 0; i < 10; ++i) {
    r.ts.step();
    const bool alive = r.ts.scene.alive(id);
    const bool stillListed = !r.audio->playing().empty();
    // Checked after every step, so the clone may not outlive its list entry, nor the entry the
    // clone, even by one step.
    ASSERT_EQ(alive, stillListed) << "t=" << r.ts.now();
    // The small tolerance absorbs rounding from adding up steps of 0.1, so the step that lands on
    // 0.5 counts as the end of the clip.
    if (r.ts.now() < 0.5 - 1e-6)
      ASSERT_TRUE(alive) << "t=" << r.ts.now();
    else
      ASSERT_FALSE(alive) << "t=" << r.ts.now();
  }
  EXPECT_TRUE(r.clones().empty());
  EXPECT_TRUE(r.ts.scene.alive(r.temp->id()));  // the template stays
}

TEST(Clones, LoopingCloneLivesOnAndOnlyMuteSilencesIt) {
  Rig r(0.1f);
  r.audio->playAudio("TrainEnigne", 0.8f, true);
  ASSERT_EQ(r.clones().size(), 1u);
  SoundSource* c = r.clones()[0];
  // Forty times the length of the 0.5 second clip, so a release timed by the clip would have
  // removed the clone long before.
  r.ts.simulate(20.0);
  ASSERT_EQ(r.clones().size(), 1u);
  EXPECT_TRUE(c->isPlaying());
  EXPECT_TRUE(c->loop());
  EXPECT_TRUE(r.listed(c));
  r.audio->toggleMute();
  EXPECT_TRUE(c->mute());
}

TEST(Clones, TemplateWithoutASourceMakesNoLastingClone) {
  Rig r;
  auto& bare = r.ts.make("bare");
  // The clone made from this template has no source to play on, so it has to be gone after a step.
  // childCount is used because clones() would not show a child without a source.
  r.audio->audioTemp = &bare;
  r.audio->playAudio("Click", 1.f, false);
  r.ts.step();
  EXPECT_EQ(r.audio->transform().childCount(), 0u);
  r.audio->audioTemp = nullptr;
  r.audio->playAudio("Click", 1.f, false);  // no template: nothing
  EXPECT_EQ(r.audio->transform().childCount(), 0u);
}

// The manager must cope with a list entry whose source has died: toggleMute has to pass over it
// and still reach the living source next to it.
TEST(Clones, DestroyedCloneIsNeverTouchedByMute) {
  Rig r(0.1f);
  r.audio->playAudio("Click", 1.f, false);
  r.audio->playAudio("LevelClear", r.src, 1.f, false, false);
  // With the manager inactive its release timers are gone, but the clone is still destroyed
  // after its clip: the list then holds a handle to a dead source.
  r.audio->gameObject().setActive(false);
  // Both clips last 0.5 seconds, so one second takes the scene past the end of each while the
  // manager is inactive.
  r.ts.simulate(1.0);
  r.audio->gameObject().setActive(true);
  EXPECT_TRUE(r.clones().empty());
  r.audio->toggleMute();
  EXPECT_TRUE(r.src->mute());
  // The caller's source remains listed although its clip has ended, because its release timer was
  // lost too. The dead clone does not appear in the result.
  EXPECT_EQ(r.audio->playing(), std::vector<SoundSource*>{r.src});
}

// ---------------------------------------------------------------------------------------------
// removeObj.

class RemoveObjTest : public ::testing::TestWithParam<bool> {};

// Either value of the flag must stop the source and drop it from the list. Repeating the call and
// passing null must do no harm, so callers need not check first.
TEST_P(RemoveObjTest, StopsAndUnlistsWhateverTheFlag) {
  Rig r;
  r.audio->playAudio("CarEngineLoop", r.src, 1.f, false, true);
  r.audio->removeObj(r.src, GetParam());
  EXPECT_FALSE(r.src->isPlaying());
  EXPECT_FALSE(r.listed(r.src));
  r.audio->removeObj(r.src, GetParam());  // not listed: fine
  r.audio->removeObj(nullptr, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Flag, RemoveObjTest, ::testing::Bool());

// ---------------------------------------------------------------------------------------------
// Mute.

TEST(Mute, AppliesToListedSourcesNewSoundsAndTheMusic) {
  // Follows the mute state through each way a sound can start: a caller's source, the music, a
  // clone and a source added while muted.
  Rig r(0.1f);
  r.audio->playAudio("CarEngineLoop", r.src, 1.f, false, true);
  r.audio->InGamebgMusicStart();
  r.audio->toggleMute();
  EXPECT_TRUE(r.audio->mute);
  EXPECT_TRUE(r.src->mute());
  EXPECT_TRUE(r.music->mute());

  r.audio->ButtonSound();
  ASSERT_EQ(r.clones().size(), 1u);
  EXPECT_TRUE(r.clones()[0]->mute());
  auto& other = r.ts.make("other").addComponent<SoundSource>();
  r.audio->playAudio("Push", &other, 1.f, false, false);
  EXPECT_TRUE(other.mute());

  // The music stays muted through a stop and a restart.
  r.audio->InGamebgMusicStop();
  // The fade-out takes 1.5 seconds and a start request is ignored while the music still plays, so
  // the wait must be longer for the restart below to take effect.
  r.ts.simulate(2.0);
  r.audio->InGamebgMusicStart();
  EXPECT_TRUE(r.music->isPlaying());
  EXPECT_TRUE(r.music->mute());

  r.audio->toggleMute();
  EXPECT_FALSE(r.audio->mute);
  EXPECT_FALSE(r.src->mute());
  EXPECT_FALSE(r.music->mute());
  // Released after its clip, so no longer listed: left alone until it plays again, and that
  // play takes the manager's state (a runner's engine muted during one lap, replayed on the
  // next).
  EXPECT_TRUE(other.mute());
  r.audio->playAudio("Push", &other, 1.f, false, false);
  EXPECT_FALSE(other.mute());
}

// ---------------------------------------------------------------------------------------------
// Music fades.

TEST(Music, FadesInToPointThreeOverOneAndAHalfSeconds) {
  Rig r(0.1f);
  // A level well above the target shows that the start resets the volume to 0 rather than fading
  // from where it was.
  r.music->setVolume(0.9f);
  r.audio->InGamebgMusicStart();
  EXPECT_TRUE(r.music->isPlaying());
  EXPECT_TRUE(r.music->loop());
  EXPECT_FLOAT_EQ(r.music->volume(), 0.f);
  for (int i = 1; i <= 15; ++i) {
    r.ts.step();
    // A rise of 0.3 over 15 steps of 0.1 seconds is 0.02 a step: 0.02 after the first, 0.3 after
    // the last.
    ASSERT_NEAR(r.music->volume(), 0.02f * static_cast<float>(i), 1e-5f) << i;
  }
  r.ts.simulate(3.0);
  EXPECT_NEAR(r.music->volume(), 0.3f, 1e-5f);
  // Already playing: a start request does nothing.
  r.audio->InGamebgMusicStart();
  EXPECT_NEAR(r.music->volume(), 0.3f, 1e-5f);
  // Neither the finished fade nor the ignored second start may leave a routine running.
  EXPECT_EQ(r.audio->routineCount(), 0);
}

// The stop replaces the running fade-in and lowers the volume by 0.02 a step from 0.1. It reaches
// 0 at the fifth step and is held there, yet the source keeps playing until the full 15 steps are
// over.
TEST(Music, StopInMidFadeInFadesOutFromWhereItIs) {
  Rig r(0.1f);
  r.audio->InGamebgMusicStart();
  r.ts.step(5);  // 0.1
  r.audio->InGamebgMusicStop();
  for (int i = 1; i <= 14; ++i) {
    r.ts.step();
    ASSERT_NEAR(r.music->volume(), std::max(0.f, 0.1f - 0.02f * static_cast<float>(i)), 1e-5f);
    ASSERT_TRUE(r.music->isPlaying()) << i;
  }
  r.ts.step();  // the fifteenth step pauses
  EXPECT_FALSE(r.music->isPlaying());
  EXPECT_TRUE(r.music->isPaused());
}

TEST(Music, StartDuringFadeOutDoesNothing) {
  Rig r(0.1f);
  r.audio->InGamebgMusicStart();
  r.ts.simulate(2.0);
  r.audio->InGamebgMusicStop();
  r.ts.step(3);
  r.audio->InGamebgMusicStart();  // still playing: ignored
  // Counting goes on from the three steps already made: 0.22 at the fourth and 0.02 at the
  // fourteenth. A restart that took effect would break this line by resetting or raising the
  // volume.
  for (int i = 4; i <= 14; ++i) {
    r.ts.step();
    ASSERT_NEAR(r.music->volume(), 0.3f - 0.02f * static_cast<float>(i), 1e-5f);
  }
  r.ts.step();
  EXPECT_TRUE(r.music->isPaused());
  r.ts.simulate(3.0);
  EXPECT_TRUE(r.music->isPaused());  // until the next start request
  r.audio->InGamebgMusicStart();
  EXPECT_TRUE(r.music->isPlaying());
  EXPECT_FLOAT_EQ(r.music->volume(), 0.f);
}

// The music was never started, yet the stop still runs its full fade. It takes off 0.3 in total
// instead of heading for 0, so 0.5 ends at 0.2.
TEST(Music, StopWhileSilentLowersThePausedSourceAndPausesItAgain) {
  Rig r(0.1f);
  r.music->setVolume(0.5f);
  r.audio->InGamebgMusicStop();
  r.ts.simulate(2.0);
  EXPECT_NEAR(r.music->volume(), 0.2f, 1e-5f);
  EXPECT_FALSE(r.music->isPlaying());
}

// Each Rig makes a new manager, so the static pointer has to follow the current one and not keep
// that of an earlier test.
TEST(Manager, PublishesItsInstance) {
  Rig r;
  EXPECT_EQ(AudioManager::ins, r.audio);
}

}  // namespace
