/*
 * Runs the screen transitions of UiEffects on a HUD built in code and checks in which frame the
 * panels, labels, buttons, click sound and game state change. A test puts a screen into its
 * finished state, starts one transition and then steps the scene's clock, comparing as it goes.
 * Hiding a screen must act on the game before the panel is switched off, while showing one must
 * leave everything alone for a second. Clicks are counted from the scene's trace, which is kept in
 * memory from the start of the rig.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/render/UiImage.h"
#include "engine/render/UiRect.h"
#include "engine/render/UiTextLabel.h"
#include "engine/scene/Scene.h"
#include "game/audio/AudioManager.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Root.h"
#include "game/hud/UiEffects.h"
#include "game/hud/UiElements.h"
#include "game/hud/UiManager.h"
#include "game/runs/CarManager.h"
#include "game/tween/TransformAnimations.h"
#include "tests/support/TestScene.h"

namespace {

// Records, when its object is deactivated, what the game operation of a transition had done by
// then: the game status and the fleet's speed multiplier (readied runners set it to 1).
struct DeactivationProbe : eng::ComponentT<DeactivationProbe> {
  // May stay empty, in which case switching the object off records nothing.
  std::function<void()> onOff;
  void onDisable() override {
    if (onOff) onOff();
  }
};

// The four screens with their panels, labels and buttons, the screen transitions, the UI manager,
// the game manager, a fleet and a level manager with two levels.
struct ScreenRig {
  // The scene owns the objects made through it; the pointers below only refer to them and are good
  // for as long as the rig lives.
  test::TestScene ts;
  game::Root* root;
  game::Gamemanager* gm;
  game::CarManager* car;
  game::LevelManager* lvl;
  game::UiElements* ele;
  game::UiEffects* fx;
  std::vector<game::Level*> levels;

  ScreenRig() {
    // A 64th of a second is exact in binary, so adding up frames brings no rounding error and 64
    // frames make exactly one second.
    ts.dt = 1.f / 64.f;
    // Must be on before a sound plays, since clicks() finds the sounds by reading these lines
    // back.
    ts.scene.trace().toMemory();
    auto& g = ts.make("Game");
    root = &g.addComponent<game::Root>();
    gm = &g.addComponent<game::Gamemanager>();
    car = &g.addComponent<game::CarManager>();
    auto* tween = &g.addComponent<game::TransformAnimations>();
    auto* audio = &g.addComponent<game::AudioManager>();
    gm->root = root;
    car->root = root;
    // Different from the 1 that readied runners get, so a restart can be told from a plain start,
    // which leaves 0.8.
    car->speedMultiplayer = 0.8f;
    root->manager = gm;
    root->car = car;
    root->audioM = audio;
    root->Tanim = tween;
    // A silent clip is enough, as the tests look at the trace and not at the sound itself. It
    // serves both the template source and the button click.
    eng::SoundClip* clip = ts.scene.assets().add(
        "clip", std::make_unique<eng::SoundClip>(std::vector<float>(100, 0.f), 1000));
    auto& tmpl = ts.make("Template", &g);
    tmpl.addComponent<eng::SoundSource>().setClip(clip);
    audio->audioTemp = &tmpl;
    audio->ButtonClick = clip;

    lvl = &ts.add<game::LevelManager>("Levels");
    lvl->setEnabled(false);  // no start-up line-up: the test decides when the levels move
    lvl->root = root;
    for (int i = 0; i < 2; ++i) {
      levels.push_back(&ts.add<game::Level>("L" + std::to_string(i)));
      // The levels stand at x = 100 and 200, away from the 0 and 40 where a reset puts them, so
      // the reset can be seen.
      levels.back()->transform().setPosition({100.f + 100.f * static_cast<float>(i), 0.f, 0.f});
    }
    lvl->lvlList = levels;
    root->lvl = lvl;

    auto& hud = ts.make("Hud");
    auto* ui = &hud.addComponent<game::UiManager>();
    ele = &hud.addComponent<game::UiElements>();
    fx = &hud.addComponent<game::UiEffects>();
    ui->root = root;
    ui->effect = fx;
    ui->Tanim = tween;
    ele->ui = ui;
    ele->Tanim = tween;
    ele->effects = fx;
    fx->ui = ui;
    fx->ele = ele;
    fx->Tanim = tween;
    root->ui = ui;
    root->uiEle = ele;

    // Panels come first because the labels and buttons below are made as their children.
    ele->HomeBg = panel("HomeBg");
    ele->LevelBg = panel("LevelBg");
    ele->LevelFailBg = panel("LevelFailBg");
    ele->AllLevelCompleteBg = panel("AllLevelCompleteBg");
    ele->GameName = label(ele->HomeBg, "GameName");
    ele->CompanyName = label(ele->HomeBg, "CompanyName");
    ele->LevelChnageMessage = label(ele->LevelBg, "LevelChnageMessage");
    ele->LevelFailMessage = label(ele->LevelFailBg, "LevelFailMessage");
    ele->AllLevelComplete = label(ele->AllLevelCompleteBg, "AllLevelComplete");
    // Each button has a height of its own, so a slide that disturbed y or moved the wrong button
    // would show.
    ele->PlayButton = button(ele->HomeBg, "PlayButton", 120.f);
    ele->LoadNextLevel = button(ele->LevelBg, "LoadNextLevel", -90.f);
    ele->Restart = button(ele->LevelFailBg, "Restart", -140.f);
    ele->ReStartGame = button(ele->AllLevelCompleteBg, "ReStartGame", -60.f);
    ele->RateUs = button(ele->AllLevelCompleteBg, "RateUs", -210.f);
    // Comes last, so that the components wake with their references already set.
    ts.awake();
  }

  // Starts fully transparent. Red, green and blue differ from one another so that a fade which
  // touched more than alpha would be noticed.
  eng::UiImage* panel(const std::string& name) {
    auto& img = ts.make(name).addComponent<eng::UiImage>();
    img.color = {0.2f, 0.3f, 0.4f, 0.f};
    return &img;
  }
  // A child of the panel, so it goes off with it, but with an alpha of its own that has to be
  // faded separately.
  eng::UiTextLabel* label(eng::UiImage* panel, const std::string& name) {
    auto& l = ts.make(name, &panel->gameObject()).addComponent<eng::UiTextLabel>();
    l.color = {0.9f, 0.8f, 0.7f, 0.f};
    return &l;
  }
  // Starts at x = -800, the off-screen place from which shows slide it in to 0 and to which hides
  // send it back.
  eng::UiRect* button(eng::UiImage* panel, const std::string& name, float y) {
    auto& r = ts.make(name, &panel->gameObject()).addComponent<eng::UiRect>();
    r.anchoredPosition = {-800.f, y};
    return &r;
  }

  /// Puts a screen up at once, as a finished show would leave it.
  void shown(eng::UiImage* p, std::vector<eng::UiTextLabel*> labels,
             std::vector<eng::UiRect*> buttons) {
    // A panel at full strength has alpha 0.8, not 1; the labels do reach 1. The same values are
    // what the show tests expect at the end.
    p->gameObject().setActive(true);
    p->color.a = 0.8f;
    for (auto* l : labels) l->color.a = 1.f;
    for (auto* b : buttons) b->anchoredPosition.x = 0.f;
  }
  /// Takes a screen down at once, as a finished hide would leave it.
  void hidden(eng::UiImage* p, std::vector<eng::UiTextLabel*> labels,
              std::vector<eng::UiRect*> buttons) {
    // Only x is set for the buttons, so the heights given when they were built are kept.
    p->gameObject().setActive(false);
    p->color.a = 0.f;
    for (auto* l : labels) l->color.a = 0.f;
    for (auto* b : buttons) b->anchoredPosition.x = -800.f;
  }
  // Counts from the creation of the rig, so the expected numbers are running totals. Both pieces
  // of text must be in the same trace line: other sounds, and other events named Click, are left
  // out.
  int clicks() {
    int n = 0;
    for (const std::string& l : ts.scene.trace().lines())
      if (l.find("\"ev\":\"sound\"") != std::string::npos &&
          l.find("\"name\":\"Click\"") != std::string::npos)
        ++n;
    return n;
  }
};

// ---- Hide routines ---------------------------------------------------------------------------

enum class Op { Play, Restart };

// Members are named by pointer because the table is built before there is a rig; the test applies
// them to its own rig with ->*.
struct HideCase {
  const char* name;
  void (game::UiEffects::*start)();
  eng::UiImage* game::UiElements::*panel;
  std::vector<eng::UiTextLabel * game::UiElements::*> labels;
  std::vector<eng::UiRect * game::UiElements::*> buttons;
  // Decides the multiplier expected when the panel goes off: 1 after Restart, the untouched 0.8
  // after Play.
  Op op;
};

class HideTest : public ::testing::TestWithParam<HideCase> {};

TEST_P(HideTest, GameOperationRunsOneSecondAfterThePressBeforeThePanelGoes) {
  const HideCase& c = GetParam();
  ScreenRig r;
  eng::UiImage* panel = r.ele->*c.panel;
  std::vector<eng::UiTextLabel*> labels;
  std::vector<eng::UiRect*> buttons;
  std::vector<float> ys;
  for (auto m : c.labels) labels.push_back(r.ele->*m);
  for (auto m : c.buttons) {
    buttons.push_back(r.ele->*m);
    // The heights are noted before the press, because the slide may change x only.
    ys.push_back(buttons.back()->anchoredPosition.y);
  }
  r.shown(panel, labels, buttons);
  // These start at values that the checks below refuse, so a probe that did not fire cannot pass
  // for one that did.
  bool seenAtDeactivation = false;
  game::GameStatus statusAtDeactivation = game::GameStatus::Menu;
  float multiplierAtDeactivation = 0.f;
  // Added once the panel is up, so the switching off it reports is the one done by the transition.
  // It reads the state at that very moment, which a check after the frame could not do, as both
  // changes may fall in the same frame.
  auto& probe = panel->gameObject().addComponent<DeactivationProbe>();
  probe.onOff = [&] {
    seenAtDeactivation = true;
    statusAtDeactivation = r.gm->Status;
    multiplierAtDeactivation = r.car->speedMultiplayer;
  };

  (r.fx->*c.start)();
  EXPECT_EQ(r.clicks(), 1);  // the click answers the press at once
  // The game operation waits a full second; the panel stays up until it has run.
  while (r.ts.now() + r.ts.dt < 1.0 - 1e-6) {
    // The loop ends one frame short of the second: from time 0 the last frame checked is the 63rd,
    // at 0.984375 s. The small margin keeps rounding from adding a frame.
    r.ts.step();
    ASSERT_EQ(r.gm->Status, game::GameStatus::Menu) << "at " << r.ts.now();
    ASSERT_TRUE(panel->gameObject().activeSelf()) << "at " << r.ts.now();
  }
  // Two frames reach 1.015625 s, which leaves room for a wait that ends on the frame at 1 s or on
  // the one after it.
  r.ts.step(2);
  EXPECT_EQ(r.gm->Status, game::GameStatus::InLevel);
  EXPECT_FALSE(panel->gameObject().activeSelf());
  ASSERT_TRUE(seenAtDeactivation);
  // InLevel already at this point proves the order: the game operation first, then the panel.
  EXPECT_EQ(statusAtDeactivation, game::GameStatus::InLevel);
  EXPECT_FLOAT_EQ(multiplierAtDeactivation, c.op == Op::Restart ? 1.f : 0.8f);

  // The fades and slides were started with the press and end about a second later.
  r.ts.simulate(0.1);
  // Alpha has reached 0 while red, and green for the labels below, are still as built, so the fade
  // wrote nothing but alpha.
  EXPECT_FLOAT_EQ(panel->color.a, 0.f);
  EXPECT_FLOAT_EQ(panel->color.r, 0.2f);
  for (auto* l : labels) {
    EXPECT_FLOAT_EQ(l->color.a, 0.f);
    EXPECT_FLOAT_EQ(l->color.g, 0.8f);
  }
  for (std::size_t i = 0; i < buttons.size(); ++i)
    EXPECT_EQ(buttons[i]->anchoredPosition, eng::Vec2(-800.f, ys[i]));
  // Still one, so neither the game operation nor the end of the fades adds a click.
  EXPECT_EQ(r.clicks(), 1);
}

// The screen shown after the last level is missing here because its way out, RemoveLevelComplete,
// has shorter waits and is tested on its own below.
INSTANTIATE_TEST_SUITE_P(Table, HideTest,
                         ::testing::Values(HideCase{"StartButtonPressed",
                                                    &game::UiEffects::StartButtonPressed,
                                                    &game::UiElements::HomeBg,
                                                    {&game::UiElements::GameName,
                                                     &game::UiElements::CompanyName},
                                                    {&game::UiElements::PlayButton},
                                                    Op::Play},
                                           HideCase{"NextLevelPressed",
                                                    &game::UiEffects::NextLevelPressed,
                                                    &game::UiElements::LevelBg,
                                                    {&game::UiElements::LevelChnageMessage},
                                                    {&game::UiElements::LoadNextLevel},
                                                    Op::Play},
                                           HideCase{"ReloadLevel",
                                                    &game::UiEffects::ReloadLevel,
                                                    &game::UiElements::LevelFailBg,
                                                    {&game::UiElements::LevelFailMessage},
                                                    {&game::UiElements::Restart},
                                                    Op::Restart}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Show routines ---------------------------------------------------------------------------

struct ShowCase {
  // Like the hide table, but with a single label, as each of these screens has just one. The
  // buttons are a list because the last screen has two.
  const char* name;
  void (game::UiEffects::*start)();
  eng::UiImage* game::UiElements::*panel;
  eng::UiTextLabel* game::UiElements::*label;
  std::vector<eng::UiRect * game::UiElements::*> buttons;
};

class ShowTest : public ::testing::TestWithParam<ShowCase> {};

TEST_P(ShowTest, NothingChangesInTheFirstSecondThenThePanelArrives) {
  const ShowCase& c = GetParam();
  ScreenRig r;
  eng::UiImage* panel = r.ele->*c.panel;
  eng::UiTextLabel* label = r.ele->*c.label;
  std::vector<eng::UiRect*> buttons;
  std::vector<float> ys;
  for (auto m : c.buttons) {
    buttons.push_back(r.ele->*m);
    ys.push_back(buttons.back()->anchoredPosition.y);
  }
  // Sets the starting state that the loop below compares with exactly.
  r.hidden(panel, {label}, buttons);

  (r.fx->*c.start)();
  while (r.ts.now() + r.ts.dt < 1.0 - 1e-6) {
    r.ts.step();
    ASSERT_FALSE(panel->gameObject().activeSelf()) << "at " << r.ts.now();
    // Compared exactly, not nearly: a fade that had begun by even a small step during the wait
    // would fail here.
    ASSERT_EQ(panel->color.a, 0.f);
    ASSERT_EQ(label->color.a, 0.f);
    for (std::size_t i = 0; i < buttons.size(); ++i)
      ASSERT_EQ(buttons[i]->anchoredPosition, eng::Vec2(-800.f, ys[i]));
    // Unlike a hide, a show is not answering a press, so it stays silent until the panel comes up.
    ASSERT_EQ(r.clicks(), 0);
  }
  r.ts.step(2);
  EXPECT_TRUE(panel->gameObject().activeSelf());
  EXPECT_EQ(r.clicks(), 1);  // the click marks the panel's arrival
  // The tweens start when the panel arrives, at about 1 s, so this runs to about 2.1 s to let them
  // finish.
  r.ts.simulate(1.1);
  EXPECT_FLOAT_EQ(panel->color.a, 0.8f);
  EXPECT_FLOAT_EQ(panel->color.b, 0.4f);
  EXPECT_FLOAT_EQ(label->color.a, 1.f);
  EXPECT_FLOAT_EQ(label->color.r, 0.9f);
  // Slid back from x = -800 to x = 0, each at its own y.
  for (std::size_t i = 0; i < buttons.size(); ++i)
    EXPECT_EQ(buttons[i]->anchoredPosition, eng::Vec2(0.f, ys[i]));
  EXPECT_EQ(r.gm->Status, game::GameStatus::Menu);  // no game operation
}

// In the last row AllLevelComplete is two things: the transition in UiEffects and the label in
// UiElements.
INSTANTIATE_TEST_SUITE_P(Table, ShowTest,
                         ::testing::Values(ShowCase{"LevelChanged",
                                                    &game::UiEffects::LevelChanged,
                                                    &game::UiElements::LevelBg,
                                                    &game::UiElements::LevelChnageMessage,
                                                    {&game::UiElements::LoadNextLevel}},
                                           ShowCase{"LevelFail",
                                                    &game::UiEffects::LevelFail,
                                                    &game::UiElements::LevelFailBg,
                                                    &game::UiElements::LevelFailMessage,
                                                    {&game::UiElements::Restart}},
                                           ShowCase{"AllLevelComplete",
                                                    &game::UiEffects::AllLevelComplete,
                                                    &game::UiElements::AllLevelCompleteBg,
                                                    &game::UiElements::AllLevelComplete,
                                                    {&game::UiElements::ReStartGame,
                                                     &game::UiElements::RateUs}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Play again ------------------------------------------------------------------------------

TEST(UiEffects, PlayAgainBringsTheStartScreenBackAndResetsTheLevelsLater) {
  // Two waits follow one another: 0.35 s until the screens are swapped, then 0.925 s more until
  // the levels are reset. The loop notes the first frame in which each has happened.
  ScreenRig r;
  game::UiElements& e = *r.ele;
  r.shown(e.AllLevelCompleteBg, {e.AllLevelComplete}, {e.ReStartGame, e.RateUs});
  r.hidden(e.HomeBg, {e.GameName, e.CompanyName}, {e.PlayButton});
  const float playY = e.PlayButton->anchoredPosition.y;

  e.effects->RemoveLevelComplete();
  EXPECT_EQ(r.clicks(), 1);
  // A negative time means not seen yet, and keeps a later frame from overwriting the first one.
  double swappedAt = -1, resetAt = -1;
  while (r.ts.now() < 2.5) {
    r.ts.step();
    if (swappedAt < 0 && e.HomeBg->gameObject().activeSelf()) {
      swappedAt = r.ts.now();
      EXPECT_FALSE(e.AllLevelCompleteBg->gameObject().activeSelf());
      // The complete screen has faded and its buttons are off screen by then (0.33 s tweens).
      EXPECT_FLOAT_EQ(e.AllLevelCompleteBg->color.a, 0.f);
      EXPECT_FLOAT_EQ(e.AllLevelComplete->color.a, 0.f);
      EXPECT_EQ(e.ReStartGame->anchoredPosition, eng::Vec2(-800.f, -60.f));
      EXPECT_EQ(e.RateUs->anchoredPosition, eng::Vec2(-800.f, -210.f));
    }
    if (swappedAt < 0) {
      // Until the start screen is up the old one must stay on, so there is no frame with neither
      // of them.
      EXPECT_TRUE(e.AllLevelCompleteBg->gameObject().activeSelf());
    }
    // The first level was built at x = 100, so finding it at 0 means that the reset has run.
    if (resetAt < 0 && r.levels[0]->transform().position().x == 0.f) resetAt = r.ts.now();
  }
  // With 64 frames a second, 0.35 s falls between frame 22 at 0.34375 s and frame 23 at 0.359375
  // s, so the swap is due on frame 23. One frame of slack above covers it.
  EXPECT_GE(swappedAt, 0.35 - 1e-6);
  EXPECT_LE(swappedAt, 0.35 + r.ts.dt + 1e-6);
  // Reset 0.35 + 0.925 s after the press, give or take the frames each wait ends on.
  EXPECT_GE(resetAt, 1.275 - 1e-6);
  // Two frames of slack, one for each wait: counted from the swap at 0.359375 s, the second wait
  // is over at 1.284375 s and is seen on frame 83, at 1.296875 s, below the limit of 1.30625 s.
  EXPECT_LE(resetAt, 1.275 + 2 * r.ts.dt + 1e-6);
  // The reset lines the levels up 40 apart, so the second one moves from 200 to 40.
  EXPECT_FLOAT_EQ(r.levels[1]->transform().position().x, 40.f);
  // The start screen is fully back: panel, labels, and the play button at x = 0 at its own y.
  EXPECT_FLOAT_EQ(e.HomeBg->color.a, 0.8f);
  EXPECT_FLOAT_EQ(e.GameName->color.a, 1.f);
  EXPECT_FLOAT_EQ(e.CompanyName->color.a, 1.f);
  EXPECT_EQ(e.PlayButton->anchoredPosition, eng::Vec2(0.f, playY));
  EXPECT_EQ(r.clicks(), 1);
  // Play again only goes back to the start screen; the game does not begin until Play is pressed
  // there.
  EXPECT_EQ(r.gm->Status, game::GameStatus::Menu);
}

TEST(UiEffects, AnOperationInvokedTwiceRunsItsGameOperationTwice) {
  ScreenRig r;
  // The presses come at 0 and 0.5 s, so their game operations are due at about 1 and 1.5 s. The
  // checks at about 1.1 and 1.6 s each fall just after one of them.
  r.shown(r.ele->LevelFailBg, {r.ele->LevelFailMessage}, {r.ele->Restart});
  r.ele->effects->ReloadLevel();
  r.ts.simulate(0.5);
  r.ele->effects->ReloadLevel();  // no check for a transition already running
  EXPECT_EQ(r.clicks(), 2);
  r.ts.simulate(0.6);  // the first has readied the fleet
  EXPECT_FLOAT_EQ(r.car->speedMultiplayer, 1.f);
  // Overwrites what the first operation set, so that finding 1 again can only come from the
  // second.
  r.car->speedMultiplayer = 0.7f;
  r.ts.simulate(0.5);  // and so has the second
  EXPECT_FLOAT_EQ(r.car->speedMultiplayer, 1.f);
}

}  // namespace
