/*
 * Drives the game's flow through a test rig and checks it by its public state and by the text
 * events it leaves in the scene trace. A rig builds the objects, the test steps or simulates time,
 * calls the same entry points the game uses, then compares status, stored values or the ordered
 * event list. Order matters throughout: what has to be in place at start-up, such as the platform,
 * its type or saved values, is set before the awake call. The later tests cover usage reporting,
 * the frame rate, saved progress and the names that components expose through reflection.
 */
#include <gtest/gtest.h>

#include "tests/support/DescribeNames.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"
#include "engine/platform/Prefs.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Describe.h"
#include "game/flow/Analytics.h"
#include "game/flow/RegisterFlow.h"
#include "game/tween/TransformAnimations.h"
#include "tests/game/flow/FlowRig.h"

namespace {

using game::GameStatus;
using test::FlowRig;

// ---------------------------------------------------------------------------------------------
// Status changes.

enum class From { Menu, LevelCleared, Failure };

// The parameter is the state a level is entered from: the start menu, a cleared level or a failed
// one.
class EnterLevelTest : public ::testing::TestWithParam<From> {};

// Entering a level must give the same two events in the same order from each starting state; only
// the level index differs.
TEST_P(EnterLevelTest, StatusIsInLevelBeforeTheLevelManagerLoads) {
  FlowRig r(3);
  r.step();
  if (GetParam() != From::Menu) {
    r.play();
    if (GetParam() == From::Failure)
      r.anger(21);
    else
      r.lvl->LevelTimeComplted();
    r.ts.simulate(2.0);
  }
  // Drops the events of the run that led here, so the count of two below covers LoadLevel alone.
  r.ts.scene.trace().clearLines();
  r.manager->LoadLevel();
  EXPECT_EQ(r.status(), GameStatus::InLevel);
  // Clearing level 0 advances the index to 1, while the menu and a failure leave it at 0, so a
  // failed level is played again.
  const int index = GetParam() == From::LevelCleared ? 1 : 0;
  const auto ev = r.events({"status", "level"});
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0], "status:InLevel");
  EXPECT_EQ(ev[1], "level:load:" + std::to_string(index));
  EXPECT_TRUE(r.audio->self->isPlaying());  // the music comes in
}

INSTANTIATE_TEST_SUITE_P(Table, EnterLevelTest,
                         ::testing::Values(From::Menu, From::LevelCleared, From::Failure));

TEST(Status, GameOverStopsTheMusic) {
  FlowRig r(3);
  r.step();
  r.play();
  r.ts.simulate(2.0);
  // Pins the playing volume first, so that the pause checked below is a change from music that was
  // really up.
  ASSERT_NEAR(r.audio->self->volume(), 0.3f, 1e-5f);
  r.manager->GameOver();
  EXPECT_EQ(r.status(), GameStatus::Gameover);
  r.ts.simulate(2.0);
  EXPECT_TRUE(r.audio->self->isPaused());
}

// ---------------------------------------------------------------------------------------------
// A whole run of the flow, seen through its trace.

TEST(FlowTrace, LoadFailRetryAndClearInOrder) {
  FlowRig r(2);
  r.step();
  r.manager->LoadLevel();
  r.ts.simulate(1.0);
  r.anger(2);
  // Satisfaction takes off 7 where each anger report adds 5: the temper goes 5, 10, then 3.
  r.lvl->ReportSatisfaction();
  r.anger(20);           // 3 -> 103
  r.lvl->ReportAnger();  // fails
  r.ts.simulate(2.0);
  r.manager->LoadLevel();  // retry
  r.anger(1);
  r.lvl->LevelTimeComplted();
  r.lvl->LoadNextLevel();
  r.ts.simulate(1.0);
  r.manager->LoadLevel();
  r.lvl->LevelTimeComplted();  // the last level

  // A load writes temper:0 only when there is a temper to reset, so the first load has no such
  // line, while the retry and the load of level 1 do.
  std::vector<std::string> expected = {"status:InLevel", "level:load:0", "temper:5", "temper:10",
                                       "temper:3"};
  // The loop gives 8, 13 and so on to 98, which is 19 values; with 103 they make the 20 reports of
  // anger(20). The report after that finds 103 and fails the level without adding a temper line.
  for (int t = 8; t <= 98; t += 5) expected.push_back("temper:" + std::to_string(t));
  expected.push_back("temper:103");
  for (const char* e :
       {"level:fail:0", "status:Gameover", "sound:WrongSound", "status:InLevel", "temper:0",
        "level:load:0", "temper:5", "level:clear:0>1", "prefs:save:Level=1", "sound:LevelClear",
        "status:Transting", "status:InLevel", "temper:0", "level:load:1", "level:clear:1>2",
        "prefs:save:Level=2", "sound:LevelClear", "status:Transting", "prefs:deleteAll"})
    expected.push_back(e);
  // Compares the whole unfiltered list, so an extra, missing or reordered event fails too.
  // LoadNextLevel leaves no line of its own, and prefs:deleteAll follows only the clear of the
  // last level.
  EXPECT_EQ(r.events(), expected);
}

// ---------------------------------------------------------------------------------------------
// Service root.

TEST(Root, PublishesItselfAndKeepsTheScreenAwake) {
  FlowRig r(1);
  EXPECT_FALSE(r.platform.screenKeptAwake());
  r.awake();
  EXPECT_EQ(game::Root::ins, r.root);
  EXPECT_TRUE(r.platform.screenKeptAwake());
}

TEST(Root, WorksWithoutAPlatform) {
  FlowRig r(2, /*withPlatform=*/false);
  r.step();
  EXPECT_EQ(game::Root::ins, r.root);
  r.play();
  r.lvl->LevelTimeComplted();
  EXPECT_EQ(r.prefs->GetPref("Level"), 1);  // the progress store keeps it in memory
}

// ---------------------------------------------------------------------------------------------
// Usage reporting and frame rate.

struct Usage {
  // Declared before the scene, so it is destroyed after it: the scene holds a pointer to this
  // platform.
  eng::Platform platform;
  test::TestScene ts;
  game::Analytics* analytics;
  explicit Usage(eng::RuntimePlatform p = eng::RuntimePlatform::LinuxPlayer) {
    platform.setPlatform(p);
    ts.scene.setPlatform(&platform);
    ts.scene.trace().toMemory();
    analytics = &ts.add<game::Analytics>("Analytics");
  }
  // Counts activations over the whole trace, so the number is a running total and never restarts
  // between checks.
  int activations() {
    int n = 0;
    for (const auto& l : ts.scene.trace().lines())
      if (test::traceField(l, "ev") == "usage" && test::traceField(l, "op") == "activate") ++n;
    return n;
  }
};

TEST(UsageReport, ResumeCountsOnlyOnceTheReporterHasInitialised) {
  Usage u;
  u.ts.awake();
  EXPECT_FALSE(u.analytics->reporter().isInitialized());
  u.ts.scene.applicationPause(true);
  u.ts.scene.applicationPause(false);  // too early: nothing
  EXPECT_EQ(u.activations(), 0);
  u.ts.step();  // the initialisation callback reports one activation
  EXPECT_TRUE(u.analytics->reporter().isInitialized());
  EXPECT_EQ(u.activations(), 1);
  u.ts.scene.applicationPause(true);  // a pause reports nothing
  EXPECT_EQ(u.activations(), 1);
  u.ts.scene.applicationPause(false);
  EXPECT_EQ(u.activations(), 2);
  u.ts.step(10);
  EXPECT_EQ(u.activations(), 2);
}

// Deactivating the object before the first frame keeps initialisation from completing, even over
// three frames. Reactivating it must lead to one activation, not two.
TEST(UsageReport, InitialisationCutShortStartsAgainWhenReactivated) {
  Usage u;
  u.ts.awake();
  u.analytics->gameObject().setActive(false);
  u.ts.step(3);
  EXPECT_FALSE(u.analytics->reporter().isInitialized());
  u.analytics->gameObject().setActive(true);
  u.ts.step();
  EXPECT_TRUE(u.analytics->reporter().isInitialized());
  EXPECT_EQ(u.activations(), 1);
}

class FrameRateTest : public ::testing::TestWithParam<eng::RuntimePlatform> {};

// The platform is set in the rig's constructor, ahead of awake. The iPhone expects 60 and the
// other five platforms read -1.
TEST_P(FrameRateTest, SetOnlyOnIPhone) {
  Usage u(GetParam());
  u.ts.awake();
  EXPECT_EQ(u.platform.targetFrameRate(),
            GetParam() == eng::RuntimePlatform::IPhonePlayer ? 60 : -1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FrameRateTest,
    ::testing::Values(eng::RuntimePlatform::IPhonePlayer, eng::RuntimePlatform::Android,
                      eng::RuntimePlatform::LinuxPlayer, eng::RuntimePlatform::WindowsPlayer,
                      eng::RuntimePlatform::OSXPlayer, eng::RuntimePlatform::WebGLPlayer));

// ---------------------------------------------------------------------------------------------
// Progress store.

TEST(Prefs, OperationsOnThePlatformStore) {
  // The process id keeps test processes running at the same time out of each other's directory;
  // the removal below clears what an earlier process with the same id may have left.
  const auto dir =
      std::filesystem::temp_directory_path() / ("cashlap-flow-prefs-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  const std::string path = (dir / "prefs.json").string();
  FlowRig r(1);
  // Swapped in before awake, because the progress store reads its level when it is created.
  r.platform.setPrefs(std::make_unique<eng::Prefs>(path));
  r.awake();
  EXPECT_EQ(r.prefs->CurrentLevel, 0);  // first start
  EXPECT_EQ(r.prefs->GetPref("never"), 0);
  r.prefs->SavePrefs("coins", 42);
  r.prefs->SavePrefs("name", std::string_view("ann"));
  EXPECT_EQ(r.prefs->GetPref("coins"), 42);
  {
    // A second store opened on the same path sees only what has reached the disk.
    eng::Prefs disk(path);  // saved at once
    EXPECT_EQ(disk.getInt("coins"), 42);
    EXPECT_EQ(disk.getString("name"), "ann");
  }
  // Assigned directly, not saved: the event list below has no save of Level. DeleteAllPrefs must
  // therefore reset this field as well as empty the store.
  r.prefs->CurrentLevel = 5;
  r.prefs->DeleteAllPrefs();
  EXPECT_EQ(r.prefs->CurrentLevel, 0);
  EXPECT_EQ(r.store().size(), 0u);
  EXPECT_EQ(eng::Prefs(path).size(), 0u);
  EXPECT_EQ(
      r.events({"prefs"}),
      (std::vector<std::string>{"prefs:save:coins=42", "prefs:save:name=ann", "prefs:deleteAll"}));
  // The checks above are all EXPECTs, so a failed one still lets the test reach this cleanup.
  std::filesystem::remove_all(dir);
}

TEST(Prefs, ReadsTheSavedLevelAtCreationOnly) {
  FlowRig r(3);
  r.store().setInt("Level", 2);
  r.awake();
  EXPECT_EQ(r.prefs->CurrentLevel, 2);
  // Changing the store behind the component's back has no effect: the level to load stays 2, as
  // read at awake.
  r.store().setInt("Level", 1);
  r.step();
  EXPECT_EQ(r.prefs->CurrentLevel, 2);
  EXPECT_EQ(r.lvl->levelToBeLoaded(), 2);
}

// The text "2" is not converted to a number. The level falls back to 0 and the bad key is removed,
// while other keys such as name survive.
TEST(Prefs, ALevelStoredAsTextStartsAtTheFirstLevelLikeAnyWrongValue) {
  FlowRig r(3);
  r.store().setString("Level", "2");
  r.store().setString("name", "ann");
  r.awake();
  EXPECT_EQ(r.prefs->CurrentLevel, 0);
  EXPECT_EQ(r.lvl->levelToBeLoaded(), 0);
  EXPECT_FALSE(r.store().hasKey("Level"));
  EXPECT_EQ(r.store().getString("name"), "ann");
}

// ---------------------------------------------------------------------------------------------
// Reflection and registration.

using Names = test::DescribeNames;

Names describe(eng::Component& c) {
  return Names::of(c);
}

// The field lists are compared in order, so reordering, renaming or adding a described field in a
// component means updating them here.
TEST(Reflection, FieldsInDeclaredOrderAndBindableMethods) {
  game::registerFlowComponents();
  game::registerFlowComponents();  // twice is fine
  auto& reg = eng::ComponentRegistry::instance();
  for (const char* name : {"Root", "Gamemanager", "Level", "LevelManager", "PrefsManager",
                           "Analytics", "TransformAnimations", "AudioManager"}) {
    // Goes both ways: the name creates a component, and the component gives back the same name.
    auto c = reg.create(name);
    ASSERT_NE(c, nullptr) << name;
    EXPECT_STREQ(reg.nameOf(*c), name);
  }
  using V = std::vector<std::string>;
  test::TestScene ts;
  auto& o = ts.make("o");
  EXPECT_EQ(describe(o.addComponent<game::Root>()).fields,
            (V{"manager", "lvl", "car", "ui", "uiEle", "audioM", "trafic", "money", "human",
               "Tanim", "prefs"}));
  EXPECT_EQ(describe(o.addComponent<game::Gamemanager>()).fields, (V{"root", "Status"}));
  EXPECT_EQ(
      describe(o.addComponent<game::Level>()).fields,
      (V{"type", "typeRaid", "points", "pointsTrafic", "Traficorigin", "CarOrigin", "HumanGap",
         "TraficGap", "LightGap", "TrafficSpeed", "LeveTime", "HeavyTrafic", "Train"}));
  const Names lm = describe(o.addComponent<game::LevelManager>());
  EXPECT_EQ(lm.fields, (V{"root", "lvlList", "current", "trafic", "human", "push", "PublicTemper",
                          "movementCurve"}));
  EXPECT_NE(std::find(lm.methods.begin(), lm.methods.end(), "LoadNextLevel"), lm.methods.end());
  EXPECT_EQ(describe(o.addComponent<game::PrefsManager>()).fields, (V{"CurrentLevel"}));
  EXPECT_TRUE(describe(o.addComponent<game::Analytics>()).fields.empty());
  EXPECT_EQ(describe(o.addComponent<game::TransformAnimations>()).fields,
            (V{"easeIn", "easeOut", "easeInOut", "Linar", "tweenCurve"}));
  const Names am = describe(o.addComponent<game::AudioManager>());
  // The sum mirrors consecutive groups of fields, 40 in all, and the indices below are the group
  // starts: 4, then 4 + 18 = 22, then 22 + 3 = 25. It is an ASSERT because those lookups need the
  // entries to exist.
  ASSERT_EQ(am.fields.size(), 4u + 18u + 3u + 14u + 1u);
  EXPECT_EQ(am.fields.front(), "audioTemp");
  EXPECT_EQ(am.fields[4], "ButtonClick");
  EXPECT_EQ(am.fields[22], "Money");
  EXPECT_EQ(am.fields[25], "NotificationSoft");
  EXPECT_EQ(am.fields.back(), "MoneySpill");
  EXPECT_NE(std::find(am.methods.begin(), am.methods.end(), "toggleMute"), am.methods.end());

  // A bound method reaches the component.
  auto* audio = o.getComponent<game::AudioManager>();
  // Looks the method up by name and calls it with no reference to the class's own function; the
  // flag set on this very instance proves the binding.
  auto toggle = eng::findMethod(*audio, "toggleMute");
  ASSERT_TRUE(toggle);
  toggle();
  EXPECT_TRUE(audio->mute);
}

}  // namespace
