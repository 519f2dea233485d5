/*
 * Drives the level manager through line-up, temper, clearing, saving and the slide, and checks
 * what it starts and stops around it. A test builds a FlowRig, swaps in a file store if it has to
 * look at the disk, and steps once so that the components wake and the level manager runs its
 * first frame. Then play() enters the level, and reports or LevelTimeComplted() end it. The index
 * of the level to play ties this together: a clear advances and saves it, the slide brings its
 * level to x = 0, and the line-up places the others around it.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Curve.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Prefs.h"
#include "game/hud/Clock.h"
#include "game/hud/UiElements.h"
#include "game/input/PushButton.h"
#include "game/pedestrians/HumanManager.h"
#include "game/runs/CarManager.h"
#include "game/traffic/TraficManager.h"
#include "tests/game/flow/FlowRig.h"

namespace {

using game::GameStatus;
using test::FlowRig;

// Captures warnings for the length of a test.
struct WarningLog {
  // The sink below captures nothing, so the lines live in a static that it can reach without an
  // object. Two logs alive at once would therefore share one list.
  static std::vector<std::string>& lines() {
    static std::vector<std::string> l;
    return l;
  }
  WarningLog() {
    // The static outlives each test, so lines of an earlier one have to go first.
    lines().clear();
    eng::log::setSink([](eng::log::Level lv, const char* m) {
      if (lv == eng::log::Level::Warn) lines().push_back(m);
    });
  }
  // Takes the sink out again, so that later tests do not write into this list.
  ~WarningLog() { eng::log::setSink(nullptr); }
};

// A preferences file of its own for each test.
std::string prefsPath() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Parameterised tests carry slashes in both names, as in Table/LineUpTest. They are replaced so
  // that the name stays one directory instead of several nested ones.
  std::string name = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  const auto dir = std::filesystem::temp_directory_path() /
                   ("cashlap-flow-" + std::to_string(::getpid())) / name;
  // Each call wipes the directory, so a test asks for its path once and keeps it. The directory
  // does not exist on return; saving the store creates it.
  std::filesystem::remove_all(dir);
  return (dir / "prefs.json").string();
}

// ---------------------------------------------------------------------------------------------
// Line-up at start-up.

struct LineUpCase {
  int levels;
  int saved;  // -100: no saved progress
  std::vector<float> xs;
};

class LineUpTest : public ::testing::TestWithParam<LineUpCase> {};

// The expected x is 40 times the distance from the saved level: with 2 saved out of four, level 0
// sits at (0 - 2) * 40 = -80 and level 3 at 40.
TEST_P(LineUpTest, SavedLevelSitsAtZeroAndTheOthersFortyApart) {
  const LineUpCase c = GetParam();
  FlowRig r(c.levels);
  // The marker itself is never written, so this case runs with no stored entry at all.
  if (c.saved != -100) r.store().setInt("Level", c.saved);
  r.step();  // creation, then the level manager's first frame
  for (int i = 0; i < c.levels; ++i) {
    // The rig puts each level at x = 123, so a level that was not moved cannot pass.
    EXPECT_EQ(r.x(i), c.xs[static_cast<std::size_t>(i)]) << "level " << i;
    EXPECT_EQ(r.levels[static_cast<std::size_t>(i)]->transform().position().y,
              1.5f + static_cast<float>(i));  // y and z are kept
    EXPECT_EQ(r.levels[static_cast<std::size_t>(i)]->transform().position().z, -2.f);
  }
  const int expectIndex = c.saved == -100 ? 0 : c.saved;
  EXPECT_EQ(r.lvl->levelToBeLoaded(), expectIndex);
  EXPECT_EQ(r.lvl->current, r.levels[static_cast<std::size_t>(expectIndex)]);
  EXPECT_EQ(r.status(), GameStatus::Menu);
}

INSTANTIATE_TEST_SUITE_P(Table, LineUpTest,
                         ::testing::Values(LineUpCase{3, -100, {0, 40, 80}},
                                           LineUpCase{3, 0, {0, 40, 80}},
                                           LineUpCase{4, 2, {-80, -40, 0, 40}},
                                           LineUpCase{4, 3, {-120, -80, -40, 0}}));

class BadSavedIndexTest : public ::testing::TestWithParam<int> {};

TEST_P(BadSavedIndexTest, StartsFromTheFirstLevelAndPutsTheStoreRight) {
  WarningLog warnings;
  const std::string path = prefsPath();
  {
    // The inner scope closes this store before the rig opens the same file.
    eng::Prefs seed(path);
    seed.setInt("Level", GetParam());
    ASSERT_TRUE(seed.save());
  }
  FlowRig r(3);
  r.platform.setPrefs(std::make_unique<eng::Prefs>(path));
  r.step();
  EXPECT_EQ(r.lvl->levelToBeLoaded(), 0);
  EXPECT_EQ(r.lvl->current, r.levels[0]);
  EXPECT_EQ(r.x(0), 0.f);
  EXPECT_EQ(r.x(1), 40.f);
  EXPECT_EQ(r.x(2), 80.f);
  EXPECT_EQ(r.prefs->CurrentLevel, 0);
  // The default of -7 tells a stored 0 from a missing entry, which would give -7 here.
  EXPECT_EQ(r.store().getInt("Level", -7), 0);
  EXPECT_EQ(eng::Prefs(path).getInt("Level", -7), 0);  // saved, not only in memory
  EXPECT_EQ(warnings.lines().size(), 1u);

  // Play goes on normally from there, and the line-up is not warned about again.
  r.play();
  EXPECT_EQ(r.status(), GameStatus::InLevel);
  // A second line-up finds the corrected index, so the count of warnings stays at one.
  r.lvl->resetLevelPostion();
  EXPECT_EQ(warnings.lines().size(), 1u);
}

// With three levels the valid indices are 0 to 2, so -1 and 3 lie just outside on either side and
// 99 lies far off.
INSTANTIATE_TEST_SUITE_P(Table, BadSavedIndexTest, ::testing::Values(-1, 3, 99));

TEST(LineUp, NoLevelsAtAllIsQuiet) {
  // Beyond the null current level, the test passes if none of these calls reaches into the empty
  // list.
  FlowRig r(0);
  r.step();
  EXPECT_EQ(r.lvl->current, nullptr);
  r.play();  // nothing to load
  r.lvl->LevelTimeComplted();
  r.lvl->LoadNextLevel();
  r.step(10);
}

// ---------------------------------------------------------------------------------------------
// Public temper.

TEST(Temper, TwentyReportsReachOneHundredAndTheTwentyFirstFails) {
  FlowRig r(3);
  r.step();
  r.play();
  r.anger(20);
  EXPECT_EQ(r.lvl->PublicTemper, 100.f);
  EXPECT_EQ(r.status(), GameStatus::InLevel);
  EXPECT_TRUE(r.events({"sound"}).empty());

  // The temper is looked at before adding: a report that finds 95 brings it to 100, while one that
  // finds 100 fails the level and leaves the value there, not at 105.
  r.lvl->ReportAnger();
  EXPECT_EQ(r.status(), GameStatus::Gameover);
  EXPECT_EQ(r.events({"sound"}), std::vector<std::string>{"sound:WrongSound"});
  EXPECT_EQ(r.lvl->PublicTemper, 100.f);

  // After the failure reports are ignored: no second failure.
  r.anger(5);
  r.lvl->ReportSatisfaction();
  EXPECT_EQ(r.events({"sound"}).size(), 1u);
  EXPECT_EQ(r.lvl->PublicTemper, 100.f);
  // The failure does not change the level to play; a retry starts it again from temper 0.
  EXPECT_EQ(r.lvl->levelToBeLoaded(), 0);
  r.play();
  EXPECT_EQ(r.lvl->PublicTemper, 0.f);
  EXPECT_EQ(r.status(), GameStatus::InLevel);
}

TEST(Temper, SatisfactionMayGoBelowZeroButNeverStartsThere) {
  FlowRig r(3);
  r.step();
  r.play();
  r.lvl->ReportSatisfaction();  // at 0: stays 0
  EXPECT_EQ(r.lvl->PublicTemper, 0.f);
  r.anger(1);
  r.lvl->ReportSatisfaction();  // 5 - 7
  EXPECT_EQ(r.lvl->PublicTemper, -2.f);
  r.lvl->ReportSatisfaction();  // below 0: back to 0
  EXPECT_EQ(r.lvl->PublicTemper, 0.f);
  r.anger(1);
  r.lvl->ReportSatisfaction();
  r.anger(1);  // -2 + 5: the meter would show 3
  EXPECT_EQ(r.lvl->PublicTemper, 3.f);
  // The first satisfaction, at 0, is missing from the list because it changed nothing; a temper
  // event marks a change.
  EXPECT_EQ(r.events({"temper"}), (std::vector<std::string>{"temper:5", "temper:-2", "temper:0",
                                                            "temper:5", "temper:-2", "temper:3"}));
}

class OutsideLevelTest : public ::testing::TestWithParam<GameStatus> {};

TEST_P(OutsideLevelTest, ReportsAreIgnored) {
  FlowRig r(3);
  r.step();
  r.play();
  r.anger(3);
  // Set directly, without the calls that normally change the status, so the status alone decides
  // whether a report counts.
  r.manager->Status = GetParam();
  // From 15, seventeen more reports would reach 100 and the eighteenth would fail the level, so
  // thirty are sure to show if they are counted.
  r.anger(30);
  r.lvl->ReportSatisfaction();
  EXPECT_EQ(r.lvl->PublicTemper, 15.f);
  EXPECT_TRUE(r.events({"sound"}).empty());
}

INSTANTIATE_TEST_SUITE_P(Table, OutsideLevelTest,
                         ::testing::Values(GameStatus::Menu, GameStatus::Transting,
                                           GameStatus::Gameover));

// ---------------------------------------------------------------------------------------------
// Ending by time and the saved progress.

TEST(Clear, FirstOfThreeSavesOneAndTheLastEmptiesTheStore) {
  const std::string path = prefsPath();
  FlowRig r(3);
  r.platform.setPrefs(std::make_unique<eng::Prefs>(path));
  r.step();
  r.play();
  r.lvl->LevelTimeComplted();
  EXPECT_EQ(r.lvl->levelToBeLoaded(), 1);
  EXPECT_EQ(r.status(), GameStatus::Transting);
  // Reads through a fresh store, so the saved index has to be in the file by the time the clear
  // returns.
  EXPECT_EQ(eng::Prefs(path).getInt("Level", -1), 1);
  EXPECT_EQ(r.events({"sound"}), std::vector<std::string>{"sound:LevelClear"});
  EXPECT_EQ(r.prefs->CurrentLevel, 0);  // read once, at creation

  r.lvl->LoadNextLevel();
  // The slide takes half a second, so a second leaves it finished before the next level is
  // entered.
  r.ts.simulate(1.0);
  r.play();
  r.lvl->LevelTimeComplted();
  EXPECT_EQ(eng::Prefs(path).getInt("Level", -1), 2);
  r.lvl->LoadNextLevel();
  r.ts.simulate(1.0);
  r.play();
  EXPECT_EQ(r.lvl->current, r.levels[2]);
  r.lvl->LevelTimeComplted();
  // The index now stands one past the last level. It is also saved as 3 for a moment, as the trace
  // below shows, before the store is emptied.
  EXPECT_EQ(r.lvl->levelToBeLoaded(), 3);
  EXPECT_EQ(r.store().size(), 0u);
  EXPECT_EQ(eng::Prefs(path).size(), 0u);  // a restart begins at the first level
  EXPECT_EQ(r.prefs->CurrentLevel, 0);
  EXPECT_EQ(r.events({"prefs"}),
            (std::vector<std::string>{"prefs:save:Level=1", "prefs:save:Level=2",
                                      "prefs:save:Level=3", "prefs:deleteAll"}));

  // No further level: the next-level slide does nothing.
  const float x2 = r.x(2);
  r.lvl->LoadNextLevel();
  r.step(10);
  EXPECT_EQ(r.x(2), x2);
  EXPECT_EQ(r.lvl->routineCount(), 0);

  // Back on the start screen the levels line up from the first again.
  r.lvl->resetLevelPostion();
  // The line-up cannot place level 3 of three at zero, so it goes back to index 0.
  EXPECT_EQ(r.lvl->levelToBeLoaded(), 0);
  EXPECT_EQ(r.x(0), 0.f);
  EXPECT_EQ(r.x(2), 80.f);
}

TEST(Clear, ProgressSurvivesARestartOfTheApp) {
  const std::string path = prefsPath();
  {
    // The end of this scope stands for closing the app: scene and platform go, and only the file
    // carries over to the second rig.
    FlowRig r(3);
    r.platform.setPrefs(std::make_unique<eng::Prefs>(path));
    r.step();
    r.play();
    r.lvl->LevelTimeComplted();
    r.lvl->LoadNextLevel();
    r.ts.simulate(1.0);
    r.play();
    r.lvl->LevelTimeComplted();
  }
  FlowRig again(3);
  again.platform.setPrefs(std::make_unique<eng::Prefs>(path));
  again.step();
  EXPECT_EQ(again.prefs->CurrentLevel, 2);
  EXPECT_EQ(again.lvl->current, again.levels[2]);
  EXPECT_EQ(again.x(2), 0.f);
}

TEST(Clear, LoadLevelSetsTheFleetsLevel) {
  FlowRig r(3);
  auto& car = r.ts.add<game::CarManager>("CarManager");
  r.root->car = &car;
  // Starting from level 1 matters: a fleet that simply got the first level would fail the check.
  r.store().setInt("Level", 1);
  r.step();
  r.play();
  EXPECT_EQ(car.current, r.levels[1]);
  EXPECT_EQ(r.lvl->current, r.levels[1]);
}

// ---------------------------------------------------------------------------------------------
// The level slide.

class SlideTest : public ::testing::TestWithParam<float> {};

TEST_P(SlideTest, EndsExactlyAtMinusFortyAndZero) {
  FlowRig r(3);
  r.ts.dt = GetParam();
  r.step();
  r.play();
  r.lvl->LevelTimeComplted();
  // The slide starts from fixed places, not from where the levels happen to be, so the -3 must be
  // gone as soon as LoadNextLevel returns.
  r.levels[0]->transform().setPosition(eng::Vec3(-3.f, 1.5f, -2.f));  // moved meanwhile
  const double t0 = r.ts.now();
  r.lvl->LoadNextLevel();
  // The first step shows the curve at 0: both levels at their start.
  EXPECT_EQ(r.x(0), 0.f);
  EXPECT_EQ(r.x(1), 40.f);
  float last0 = 0.f, last1 = 40.f;
  while (r.lvl->routineCount() > 0) {
    r.step();
    ASSERT_LE(r.x(0), last0);
    ASSERT_LE(r.x(1), last1);
    // Each position is rounded on its own, hence the tolerance on the way; the end positions below
    // are compared exactly.
    ASSERT_NEAR(r.x(1) - r.x(0), 40.f, 1e-4f);  // they move together
    last0 = r.x(0);
    last1 = r.x(1);
    // The slide may overrun its 0.5 s by one step at most. The check also ends the loop if the
    // routine never finishes.
    ASSERT_LT(r.ts.now() - t0, 0.5 + GetParam() + 1e-6);
  }
  EXPECT_EQ(r.x(0), -40.f);
  EXPECT_EQ(r.x(1), 0.f);
  EXPECT_EQ(r.levels[0]->transform().position().y, 1.5f);
  EXPECT_EQ(r.levels[1]->transform().position().y, 2.5f);
  EXPECT_EQ(r.levels[1]->transform().position().z, -2.f);
  EXPECT_EQ(r.x(2), 80.f);  // untouched
}

// Steps that do not divide 0.5 s matter most: at 0.07 the seventh step is at 0.49 and the eighth
// at 0.56, yet the levels must stop at exactly -40 and 0. A step of 0.6 covers the whole slide at
// once.
INSTANTIATE_TEST_SUITE_P(Table, SlideTest,
                         ::testing::Values(1.f / 60, 1.f / 30, 0.07f, 0.13f, 0.3f, 0.6f, 0.017f));

TEST(Slide, OvershootingCurveIsClampedAndNothingSlidesBeforeAClear) {
  FlowRig r(3);
  // The curve peaks at 1.8. Unclamped, that would carry level 0 to 40 * -1.8 = -72 and level 1 to
  // 40 - 72 = -32, past their end places.
  r.lvl->movementCurve =
      eng::Curve({{0.f, 0.f, 0.f, 0.f}, {0.5f, 1.8f, 0.f, 0.f}, {1.f, 1.f, 0.f, 0.f}});
  r.step();
  r.lvl->LoadNextLevel();  // nothing cleared yet: no level before the one to play
  EXPECT_EQ(r.lvl->routineCount(), 0);
  r.play();
  r.lvl->LevelTimeComplted();
  r.lvl->LoadNextLevel();
  while (r.lvl->routineCount() > 0) {
    r.step();
    ASSERT_GE(r.x(0), -40.f);
    ASSERT_GE(r.x(1), 0.f);
  }
  EXPECT_EQ(r.x(1), 0.f);
}

// ---------------------------------------------------------------------------------------------
// What loading, failing and clearing a level do to the traffic, the pedestrians, the push
// button and the clock.

struct Wired : FlowRig {
  game::TraficManager* trafic;
  game::HumanManager* human;
  game::PushButton* push;
  eng::BoxCollider* button;
  game::Clock* clock;

  // The base has already built the flow scene when this body runs. All references are set here,
  // before a test's first step, so the components wake with their wiring complete.
  Wired() : FlowRig(2) {
    trafic = &ts.add<game::TraficManager>("Trafic");
    human = &ts.add<game::HumanManager>("Human");
    auto& b = ts.make("PushButton");
    push = &b.addComponent<game::PushButton>();
    button = &b.addComponent<eng::BoxCollider>();
    push->coll = {button};
    auto& ele = ts.add<game::UiElements>("Hud");
    clock = &ts.add<game::Clock>("Clock");
    ele.clock = clock;
    trafic->root = root;
    human->root = root;
    root->trafic = trafic;
    root->human = human;
    root->uiEle = &ele;
    lvl->trafic = trafic;
    lvl->human = human;
    lvl->push = push;
  }
  // Traffic and pedestrians show no running flag here, so a live routine is taken as the sign that
  // they run.
  bool trafficRuns() const { return trafic->routineCount() > 0; }
  bool pedestriansSent() const { return human->routineCount() > 0; }
};

TEST(Subsystems, LoadFailAndClearStartAndStopWhatTheLevelRuns) {
  Wired r;
  r.step();
  EXPECT_TRUE(r.trafficRuns());  // behind the start screen
  EXPECT_FALSE(r.pedestriansSent());
  EXPECT_FALSE(r.clock->isStarted());

  // Switched off by hand, so that finding it enabled after play() proves that loading the level
  // turned it on.
  r.button->setEnabled(false);
  r.play();
  EXPECT_TRUE(r.trafficRuns());  // stopped, then started again: still running
  EXPECT_TRUE(r.pedestriansSent());
  EXPECT_TRUE(r.button->enabled());
  EXPECT_TRUE(r.clock->isStarted());

  r.anger(21);
  ASSERT_EQ(r.status(), GameStatus::Gameover);
  EXPECT_FALSE(r.trafficRuns());
  EXPECT_FALSE(r.pedestriansSent());
  EXPECT_FALSE(r.button->enabled());
  EXPECT_FALSE(r.clock->isStarted());

  r.ts.simulate(1.0);
  r.play();  // retry
  EXPECT_TRUE(r.trafficRuns());
  EXPECT_TRUE(r.pedestriansSent());
  EXPECT_TRUE(r.button->enabled());

  r.lvl->LevelTimeComplted();
  EXPECT_EQ(r.status(), GameStatus::Transting);
  EXPECT_FALSE(r.trafficRuns());
  EXPECT_FALSE(r.pedestriansSent());
  EXPECT_FALSE(r.button->enabled());
}

// ---------------------------------------------------------------------------------------------
// Missing references are skipped.

TEST(NullReferences, EveryOperationRunsWithNothingWired) {
  // Uses a bare scene, because the rig would wire a root, audio and a progress store. Here the
  // level manager has nothing but its list.
  test::TestScene ts;
  auto& lvl = ts.add<game::LevelManager>("LevelManager");
  auto& l0 = ts.add<game::Level>("L0");
  auto& l1 = ts.add<game::Level>("L1");
  lvl.lvlList = {&l0, &l1};
  ts.step();
  EXPECT_EQ(lvl.current, &l0);
  lvl.LoadLevel();
  lvl.ReportAnger();
  lvl.ReportSatisfaction();
  lvl.LevelTimeComplted();
  lvl.LoadNextLevel();
  ts.simulate(1.0);
  // The clear still advanced the index and the slide still ran to its end, with no status holder
  // or store behind them.
  EXPECT_EQ(l0.transform().position().x, -40.f);
  EXPECT_EQ(l1.transform().position().x, 0.f);

  // The status holder has no root either, so it cannot reach a level manager or audio; its own
  // status must change all the same.
  auto& gm = ts.add<game::Gamemanager>("Gamemanager");
  gm.LoadLevel();
  EXPECT_EQ(gm.Status, GameStatus::InLevel);
  gm.GameOver();
  EXPECT_EQ(gm.Status, GameStatus::Gameover);
}

}  // namespace
