/*
 * These tests drive the HUD components in a scene built in code and check what the player would
 * see: alphas, colours, positions, active flags and the pools of free icons and messages. HudScene
 * supplies the shared objects; a test adds its own component, sets its public pointers by hand and
 * then calls awake(). After that it triggers the component and advances time with step() or
 * simulate(), so the checks depend on 0.01 s frames. Sounds are not heard but counted from the
 * scene's in-memory trace.
 */
#include <gtest/gtest.h>

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteImage.h"
#include "engine/render/UiImage.h"
#include "engine/render/UiRect.h"
#include "engine/render/WorldTextLabel.h"
#include "engine/scene/Scene.h"
#include "game/audio/AudioManager.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/Root.h"
#include "game/hud/AngerMeter.h"
#include "game/hud/CarDisplaySystem.h"
#include "game/hud/LightSystem.h"
#include "game/hud/NotificationMessage.h"
#include "game/hud/NotificationMessageParent.h"
#include "game/hud/TraficDisplaySystem.h"
#include "game/hud/UiElements.h"
#include "game/hud/UiManager.h"
#include "game/input/PushButton.h"
#include "game/tween/TransformAnimations.h"
#include "tests/support/TestScene.h"

namespace {

// A scene with the tween library, the audio manager (every sound a short clip) and a UI manager.
struct HudScene : test::TestScene {
  // Plain pointers to components and an asset that live in the scene, so they are valid just as
  // long as this fixture is.
  game::Root* root;
  game::TransformAnimations* tanim;
  game::AudioManager* audio;
  game::UiManager* ui;
  game::Gamemanager* gm;
  eng::SoundClip* clip;

  // The constructor wires the shared objects but does not call awake(). A test does that itself,
  // after adding and wiring its own components.
  HudScene() {
    // A hundred frames a second: simulate(0.17) is about 17 frames, and margins such as 1.02 s
    // leave two frames after a one-second wait.
    dt = 0.01f;
    // sounds() searches the trace's lines, so the trace has to be kept in memory from the start.
    scene.trace().toMemory();
    auto& g = make("Game");
    root = &g.addComponent<game::Root>();
    tanim = &g.addComponent<game::TransformAnimations>();
    audio = &g.addComponent<game::AudioManager>();
    gm = &g.addComponent<game::Gamemanager>();
    gm->root = root;
    root->manager = gm;
    root->Tanim = tanim;
    root->audioM = audio;
    // 441 samples at 44100 Hz last 0.01 s, which is one frame.
    clip = scene.assets().add(
        "clip", std::make_unique<eng::SoundClip>(std::vector<float>(441, 0.f), 44100));
    auto& tmpl = make("Template", &g);
    tmpl.addComponent<eng::SoundSource>().setClip(clip);
    audio->audioTemp = &tmpl;
    audio->NotificationSoft = clip;
    audio->PushButton = clip;
    auto& hud = make("Hud");
    ui = &hud.addComponent<game::UiManager>();
    ui->root = root;
    ui->Tanim = tanim;
    root->ui = ui;
  }
  // Counts the sound events with this name since the scene was built. The total is never reset, so
  // a test that wants the sounds of one action takes the difference of two calls.
  int sounds(std::string_view name) {
    int n = 0;
    // The closing quote is part of the search, so "Push" does not also count a sound named
    // "PushButton".
    const std::string needle = "\"name\":\"" + std::string(name) + "\"";
    for (auto& l : scene.trace().lines())
      if (l.find("\"ev\":\"sound\"") != std::string::npos && l.find(needle) != std::string::npos)
        ++n;
    return n;
  }
};

// Runs the same press and release in the menu and then in a level, on one button. The menu release
// leaves the collider off, so the level pass begins with it off and the release in the level is
// what turns it on again.
TEST(PushButton, HeldPressSendsOnceAndReleaseRestoresOnlyInLevel) {
  HudScene s;
  auto& b = s.make("Button");
  auto& col = b.addComponent<eng::BoxCollider>();
  auto& push = b.addComponent<game::PushButton>();
  eng::Material* mat = s.scene.assets().add("m", std::make_unique<eng::Material>());
  push.ui = s.ui;
  push.ButtonMat = mat;
  push.coll = {&col};
  s.awake();
  for (game::GameStatus status : {game::GameStatus::Menu, game::GameStatus::InLevel}) {
    s.gm->Status = status;
    // The count carries over between passes: the menu press takes it from 0 to 1, and the level
    // press must leave it at 1, a difference of 0.
    const int before = s.sounds("Push");
    push.ButtonPushed();
    push.ButtonPushed();  // held: no second press
    EXPECT_FALSE(col.enabled());
    // Pressed, the button is flattened in y alone, from 3.5 to 2.5. The second call while held
    // must not flatten it further.
    EXPECT_EQ(b.transform().localScale(), eng::Vec3(3.5f, 2.5f, 3.5f));
    EXPECT_EQ(mat->getColor("_Color"), push.after);
    // Outside a level the press only plays "Push"; in a level it asks the fleet (no fleet here).
    EXPECT_EQ(s.sounds("Push") - before, status == game::GameStatus::InLevel ? 0 : 1);
    push.PushButtonReleased();
    EXPECT_EQ(b.transform().localScale(), eng::Vec3(3.5f));
    EXPECT_EQ(mat->getColor("_Color"), push.before);
    EXPECT_EQ(col.enabled(), status == game::GameStatus::InLevel);
  }
}

// Covers the phase calls first, then a removal that is overtaken by a new setup. Hold is left null
// on purpose of the image check below, while Red and Green have images.
TEST(LightSystem, PhasesSoundEveryCallAndRemoveThenSetupEndsShown) {
  HudScene s;
  auto& o = s.make("Light");
  auto& img = o.addComponent<eng::UiImage>();
  auto& light = o.addComponent<game::LightSystem>();
  light.ui = s.ui;
  light.Bg = &img;
  light.Red = s.scene.assets().add("red", std::make_unique<eng::SpriteImage>());
  light.Green = s.scene.assets().add("green", std::make_unique<eng::SpriteImage>());
  s.awake();
  light.StopLight();
  light.StopLight();
  light.GoLight();
  light.ReadyLight();
  light.HaltLight();
  // StopLight twice, then one call each of GoLight, ReadyLight and HaltLight make five. Repeating
  // a phase that is already showing still sounds.
  EXPECT_EQ(s.sounds("NotificationSoft"), 5);
  EXPECT_EQ(img.sprite, nullptr);  // Hold has no image here: the last phase set it
  light.GoLight();
  EXPECT_EQ(img.sprite, light.Green);
  light.RemoveLight();  // not set up: nothing
  light.SetupLight();
  s.simulate(0.5);
  // No frame passes between these two calls, so the fade-out has had no time to run when the setup
  // arrives. The light must still end loaded and at alpha 1, not be faded away by the earlier
  // removal.
  light.RemoveLight();
  light.SetupLight();
  s.simulate(0.5);
  EXPECT_TRUE(light.isLoaded());
  EXPECT_TRUE(o.activeSelf());
  EXPECT_FLOAT_EQ(img.color.a, 1.f);
}

// Follows one icon through its two stages. The flight's end moves it from MovingInUse back to
// MovingIcon, and a separate reset a second later hides it and returns it to the origin.
TEST(TraficDisplaySystem, IconRisesIsFreeAtTheEndAndResetsASecondLater) {
  HudScene s;
  auto& radar = s.add<game::TraficDisplaySystem>("Radar");
  auto& icon = s.make("Icon", &radar.gameObject());
  auto& rect = icon.addComponent<eng::UiRect>();
  icon.setActive(false);
  radar.ui = s.ui;
  radar.MovingIcon = {&rect};
  s.awake();
  radar.MoveTrafic(2.f);
  EXPECT_TRUE(icon.activeSelf());
  radar.MoveTrafic(2.f);  // no free icon
  EXPECT_EQ(radar.MovingInUse.size(), 1u);
  s.simulate(1.0);
  // Halfway through the 2 s flight a linear rise to 200 would be at 100. The bound of 50 checks
  // that the icon is well on its way without fixing the easing.
  EXPECT_GT(rect.anchoredPosition.y, 50.f);
  // Now at 2.02 s, two frames past the flight: the icon is free but still stands at the top.
  s.simulate(1.02);
  EXPECT_EQ(radar.MovingIcon.size(), 1u);
  EXPECT_FLOAT_EQ(rect.anchoredPosition.y, 200.f);
  // Now at 3.04 s, just past the reset that is due one second after the flight.
  s.simulate(1.02);
  EXPECT_FALSE(icon.activeSelf());
  EXPECT_EQ(rect.anchoredPosition, eng::Vec2(0.f));
}

TEST(CarDisplaySystem, CrossShowsFromZeroAndAvailableHidesItAtOnce) {
  HudScene s;
  auto& board = s.add<game::CarDisplaySystem>("Board");
  auto& base = s.make("Base").addComponent<eng::UiImage>();
  auto& cross = s.make("Cross").addComponent<eng::UiImage>();
  auto& twin = s.make("Twin").addComponent<eng::UiImage>();
  cross.gameObject().setActive(false);
  board.ui = s.ui;
  // Two entries share a name, and the second has no cross, so a hit has to reach both and cope
  // with a null cross.
  board.DisplayUnit = {{"Red", &base, &cross}, {"Red", &twin, nullptr}};
  s.awake();
  board.CarOutForCash("red");  // case-sensitive: nothing
  s.simulate(0.5);
  EXPECT_FLOAT_EQ(base.color.a, 1.f);
  board.CarGotHit("Red");
  EXPECT_TRUE(cross.gameObject().activeSelf());
  // Checked before any frame has run: the call itself puts the cross at alpha 0, so it cannot
  // flash at its old alpha.
  EXPECT_FLOAT_EQ(cross.color.a, 0.f);
  s.simulate(0.5);
  EXPECT_FLOAT_EQ(cross.color.a, 0.5f);
  EXPECT_FLOAT_EQ(base.color.a, 0.33f);
  EXPECT_FLOAT_EQ(twin.color.a, 0.33f);  // two entries of one colour change together
  board.CarAvailableAgain("Red");
  EXPECT_FALSE(cross.gameObject().activeSelf());
  s.simulate(0.5);
  EXPECT_FLOAT_EQ(base.color.a, 1.f);
}

// A message leaves messageList while it plays and comes back when it is done, so the list holds
// just the free ones. With two messages, a third request in the same frame finds the list empty.
TEST(Notifications, MessageRisesFadesAndReturnsAndAFullPoolDropsRequests) {
  HudScene s;
  auto& pool = s.add<game::NotificationMessageParent>("Pool");
  pool.Time = 1.f;
  pool.Height = 2.f;
  pool.TAnim = s.tanim;
  std::vector<game::NotificationMessage*> msgs;
  for (int i = 0; i < 2; ++i) {
    auto& o = s.make("Msg" + std::to_string(i), &pool.gameObject());
    auto& m = o.addComponent<game::NotificationMessage>();
    auto& sp = o.addComponent<eng::Sprite>();
    m.parent = &pool;
    m.SpritesList = {&sp};
    o.setActive(false);
    msgs.push_back(&m);
  }
  pool.messageList = msgs;
  s.awake();
  pool.ShowMessage();
  pool.ShowMessage();
  pool.ShowMessage();  // both playing: dropped
  EXPECT_TRUE(pool.messageList.empty());
  auto* sp = msgs[0]->gameObject().getComponent<eng::Sprite>();
  float peak = 0.f;
  double peakAt = 0;
  while (s.now() < 0.15) {
    s.step();
    if (sp->color.a > peak) {
      peak = sp->color.a;
      peakAt = s.now();
    }
  }
  // Fully shown at 0.1 s, give or take a frame: the fade-out starts from what the fade-in has
  // reached when its delay ends, and writes later in the frame.
  EXPECT_GT(peak, 0.85f);
  EXPECT_NEAR(peakAt, 0.1, 0.025);
  // The 1 s rise and the fade-out are over, but the message has not been put back yet, so its y
  // still shows the full Height of 2.
  s.simulate(1.07);  // 1.22 s
  EXPECT_NEAR(sp->color.a, 0.f, 1e-4f);
  EXPECT_NEAR(msgs[0]->transform().localPosition().y, 2.f, 1e-4f);
  s.simulate(0.1);  // 1.32 s
  EXPECT_FALSE(msgs[0]->gameObject().activeSelf());
  EXPECT_EQ(msgs[0]->transform().localPosition(), eng::Vec3(0.f));
  ASSERT_EQ(pool.messageList.size(), 2u);
  // Both messages were shown in the same frame and both are back, with msgs[0] at the front again.
  EXPECT_EQ(pool.messageList[0], msgs[0]);
}

// Raises the meter to 20, 40, 60, 80 and 100 on successive frames. The bar's x scale is the value
// over 100, so the last raise leaves it at 1.
TEST(AngerMeter, QuickRaisesAnimateOnceToTheLastValueThenHide) {
  HudScene s;
  auto& ele = s.add<game::UiElements>("Ele");
  ele.Tanim = s.tanim;
  auto& m = s.add<game::AngerMeter>("Meter");
  auto& holder = s.make("Holder");
  auto& bg = s.make("Bg", &holder).addComponent<eng::Sprite>();
  auto& inner = s.make("Inner", &holder).addComponent<eng::Sprite>();
  auto& text = s.make("Text", &holder).addComponent<eng::WorldTextLabel>();
  text.text = "PUBLIC TEMPER";
  inner.transform().setLocalScale({0.f, 0.7f, 1.f});
  holder.setActive(false);
  m.ele = &ele;
  m.Bg = &bg;
  m.Inner = &inner;
  m.text = &text;
  m.parent = &holder;
  s.awake();
  for (int i = 1; i <= 5; ++i) {
    m.ChangeAngerMeter(20.f * static_cast<float>(i));
    s.step();
  }
  EXPECT_TRUE(holder.activeSelf());
  s.simulate(0.4);
  EXPECT_FLOAT_EQ(inner.transform().localScale().x, 1.f);
  EXPECT_FLOAT_EQ(inner.transform().localScale().y, 0.7f);
  EXPECT_FLOAT_EQ(bg.color.a, 1.f);
  // About 5.45 s after the first raise. The fade-in of 0.33 s and the hold of 5 s are over, but
  // the fade-out still has until about 5.66 s, so the holder is active here and hidden at the next
  // check, near 5.95 s.
  s.simulate(5.0);
  EXPECT_TRUE(holder.activeSelf());
  s.simulate(0.5);
  EXPECT_FALSE(holder.activeSelf());
  EXPECT_FLOAT_EQ(bg.color.a, 0.f);
  EXPECT_EQ(text.text, "PUBLIC TEMPER");
}

// Follows one car from going out, through two hits, to being available again. Going out dims the
// icon to 0.33 without a cross; a hit adds the cross.
TEST(CarDisplaySystem, SecondHitRestartsTheCrossAndAvailableFadesTheIconBackOverAThird) {
  HudScene s;
  auto& board = s.add<game::CarDisplaySystem>("Board");
  auto& base = s.make("Base").addComponent<eng::UiImage>();
  auto& cross = s.make("Cross").addComponent<eng::UiImage>();
  cross.gameObject().setActive(false);
  board.ui = s.ui;
  board.DisplayUnit = {{"Blue", &base, &cross}};
  s.awake();
  board.CarOutForCash("Blue");
  s.simulate(0.5);
  EXPECT_FLOAT_EQ(base.color.a, 0.33f);
  EXPECT_FALSE(cross.gameObject().activeSelf());  // out, not crashed
  board.CarGotHit("Blue");
  s.simulate(0.5);
  ASSERT_FLOAT_EQ(cross.color.a, 0.5f);
  board.CarGotHit("Blue");  // the cross starts again from alpha 0
  EXPECT_FLOAT_EQ(cross.color.a, 0.f);
  EXPECT_EQ(cross.color, eng::Color(1.f, 1.f, 1.f, 0.f));
  s.simulate(0.17);
  // About half of a third of a second has passed, so a linear fade from 0 to 0.5 would be near
  // 0.26. The wide bounds show a fade in progress, not a jump.
  EXPECT_GT(cross.color.a, 0.1f);
  EXPECT_LT(cross.color.a, 0.4f);
  s.simulate(0.33);
  EXPECT_FLOAT_EQ(cross.color.a, 0.5f);
  board.CarAvailableAgain("Blue");
  EXPECT_FALSE(cross.gameObject().activeSelf());  // at once, no fade
  s.simulate(0.17);
  // The icon climbs from 0.33 to 1, so a linear fade would be near 0.68 at this point. After
  // another 0.18 s the third of a second is over and the colour is exactly white.
  EXPECT_GT(base.color.a, 0.5f);
  EXPECT_LT(base.color.a, 0.9f);
  s.simulate(0.18);
  EXPECT_EQ(base.color, eng::Color(1.f));
  board.CarAvailableAgain("Green");  // no entry: nothing
  board.CarGotHit("Green");
  EXPECT_FALSE(cross.gameObject().activeSelf());
}

TEST(Notifications, TextLabelsFadeLikeSpritesKeepingTheirColour) {
  HudScene s;
  auto& pool = s.add<game::NotificationMessageParent>("Pool");
  pool.Time = 0.5f;
  pool.Height = 1.f;
  pool.TAnim = s.tanim;
  auto& o = s.make("Msg", &pool.gameObject());
  // A starting position away from the origin shows that the rise is relative: y goes from 2 to 3
  // with Height 1, and the message later returns to (1, 2, 3), not to zero.
  o.transform().setLocalPosition({1.f, 2.f, 3.f});
  auto& m = o.addComponent<game::NotificationMessage>();
  auto& sp = o.addComponent<eng::Sprite>();
  auto& label = o.addComponent<eng::WorldTextLabel>();
  sp.color = {0.1f, 0.2f, 0.3f, 1.f};
  label.color = {0.7f, 0.6f, 0.5f, 1.f};
  label.text = "+$";
  m.parent = &pool;
  m.SpritesList = {&sp};
  m.TextList = {&label};
  o.setActive(false);
  pool.messageList = {&m};
  s.awake();
  pool.ShowMessage();
  EXPECT_TRUE(o.activeSelf());
  EXPECT_FLOAT_EQ(sp.color.a, 0.f);  // at once
  EXPECT_FLOAT_EQ(label.color.a, 0.f);
  s.simulate(0.1);
  EXPECT_GT(label.color.a, 0.85f);
  s.simulate(0.62);  // 0.72 s: rise and fade-out over, not yet back
  EXPECT_NEAR(label.color.a, 0.f, 1e-4f);
  // These two comparisons are exact, because a fade has to leave red, green and blue untouched
  // while it changes alpha.
  EXPECT_EQ(label.color.r, 0.7f);
  EXPECT_EQ(sp.color.b, 0.3f);
  EXPECT_NEAR(o.transform().localPosition().y, 3.f, 1e-4f);
  EXPECT_TRUE(o.activeSelf());
  s.simulate(0.1);  // 0.82 s
  EXPECT_FALSE(o.activeSelf());
  EXPECT_EQ(o.transform().localPosition(), eng::Vec3(1.f, 2.f, 3.f));
  EXPECT_EQ(label.text, "+$");
  ASSERT_EQ(pool.messageList.size(), 1u);
  pool.ShowMessage();  // free again: shown again
  EXPECT_TRUE(o.activeSelf());
}

TEST(LightSystem, SetupFadesInRemoveFadesOutOnceAndPhasesIgnoreTheSetup) {
  HudScene s;
  auto& o = s.make("Light");
  auto& img = o.addComponent<eng::UiImage>();
  auto& light = o.addComponent<game::LightSystem>();
  light.ui = s.ui;
  light.Bg = &img;
  light.Red = s.scene.assets().add("red", std::make_unique<eng::SpriteImage>());
  light.Hold = s.scene.assets().add("hold", std::make_unique<eng::SpriteImage>());
  // Grey and transparent at first, so the check for white after the setup proves that the fade
  // sets the whole colour and not just alpha.
  img.color = {0.5f, 0.5f, 0.5f, 0.f};
  o.setActive(false);
  s.awake();
  light.HaltLight();  // works without a setup, and changes neither alpha nor the setup
  EXPECT_EQ(img.sprite, light.Hold);
  EXPECT_FALSE(light.isLoaded());
  EXPECT_FLOAT_EQ(img.color.a, 0.f);
  light.SetupLight();
  EXPECT_TRUE(o.activeSelf());
  s.simulate(0.17);
  // At 0.17 s of a third of a second a linear fade would be near 0.52.
  EXPECT_GT(img.color.a, 0.3f);
  EXPECT_LT(img.color.a, 0.7f);
  s.simulate(0.2);
  EXPECT_EQ(img.color, eng::Color(1.f));  // the whole colour: white
  light.StopLight();
  EXPECT_EQ(img.sprite, light.Red);
  light.RemoveLight();
  s.simulate(0.4);
  EXPECT_FALSE(light.isLoaded());
  EXPECT_TRUE(o.activeSelf());  // stays active at alpha 0
  EXPECT_EQ(img.color, eng::Color(1.f, 1.f, 1.f, 0.f));
  // An alpha set by hand that no fade would end on: if the second removal started a fade-out, this
  // value would change.
  img.color.a = 0.6f;
  light.RemoveLight();  // not set up any more: nothing
  s.simulate(0.4);
  EXPECT_FLOAT_EQ(img.color.a, 0.6f);
}

// The reset of a finished flight is not cancelled when its icon is taken again. The first flight
// ends at 2 s with its reset due at 3 s, while the second runs from 2.05 s to 6.05 s, so the reset
// falls inside it.
TEST(TraficDisplaySystem, IconTakenAgainInItsLastSecondIsResetByThePendingReset) {
  HudScene s;
  auto& radar = s.add<game::TraficDisplaySystem>("Radar");
  auto& icon = s.make("Icon", &radar.gameObject());
  auto& rect = icon.addComponent<eng::UiRect>();
  icon.setActive(false);
  radar.ui = s.ui;
  radar.MovingIcon = {&rect};
  s.awake();
  radar.MoveTrafic(2.f);
  s.simulate(1.9);
  radar.MoveTrafic(2.f);  // still in flight: nothing
  EXPECT_TRUE(radar.MovingIcon.empty());
  s.simulate(0.15);  // 2.05 s: free again, still shown at the top
  ASSERT_EQ(radar.MovingIcon.size(), 1u);
  EXPECT_TRUE(icon.activeSelf());
  EXPECT_FLOAT_EQ(rect.anchoredPosition.y, 200.f);
  radar.MoveTrafic(4.f);  // taken again during its last second
  EXPECT_TRUE(radar.MovingIcon.empty());
  ASSERT_EQ(radar.MovingInUse.size(), 1u);
  s.simulate(1.0);  // 3.05 s: the first flight's reset snaps it back and hides it
  EXPECT_FALSE(icon.activeSelf());
  // The reset hides the icon but does not free it. It stays in MovingInUse until the second flight
  // ends, so a request in between would find no free icon.
  EXPECT_EQ(radar.MovingInUse.size(), 1u);
  s.simulate(3.0);  // 6.05 s: the second flight frees it once
  // A size of exactly 1 shows that the two flights and the early reset did not put the same icon
  // into the pool twice.
  EXPECT_EQ(radar.MovingIcon.size(), 1u);
  EXPECT_TRUE(radar.MovingInUse.empty());
}

}  // namespace
