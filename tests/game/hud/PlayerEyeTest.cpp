// The bundled scene's always-shown HUD strip, title card and first-level coaching, followed
// through the game's own states: what is laid out on screen and, through the renderer, what the
// player sees.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/platform/Platform.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Sprite.h"
#include "engine/render/UiImage.h"
#include "engine/render/UiTextLabel.h"
#include "engine/render/UiTree.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/audio/AudioManager.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/Level.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Root.h"
#include "game/hud/AngerMeter.h"
#include "game/hud/Clock.h"
#include "game/hud/FirstLevelCoach.h"
#include "game/hud/HudStatus.h"
#include "game/hud/UiEffects.h"
#include "game/hud/UiElements.h"
#include "game/input/PushButton.h"
#include "game/input/PushButtonLook.h"
#include "game/runs/CarManager.h"
#include "tests/support/BundledScene.h"
#include "tests/support/GlContext.h"
#include "tests/support/GlRig.h"

namespace {

using eng::Rect;
using eng::Vec2;
constexpr float kDt = 1.f / 60.f;

// The on-screen rectangle of a UI object, or nothing when it is not drawn (inactive).
std::optional<Rect> screenRect(eng::Scene& scene, const eng::GameObject* target) {
  struct Find : eng::UiTree::Visitor {
    const eng::GameObject* target = nullptr;
    std::optional<Rect> found;
    bool visit(eng::GameObject& o, const Rect& r, float) override {
      if (&o == target) found = r;
      return !found;
    }
  } find;
  find.target = target;
  eng::UiTree::walk(scene, find);
  return find.found;
}

struct Game {
  eng::Platform platform;
  std::unique_ptr<eng::Scene> scene;
  game::Root* root = nullptr;
  game::HudStatus* hud = nullptr;

  explicit Game(int savedLevel = 0) {
    platform.prefs().setInt("Level", savedLevel);
    auto loaded = test::loadBundledScene(platform);
    EXPECT_TRUE(loaded) << loaded.error().message;
    if (!loaded) return;
    scene = std::move(*loaded);
    scene->input().setScreenSize({540.f, 960.f});
    scene->frame(kDt);
    root = game::Root::ins;
    hud = scene->find("Hud")->getComponent<game::HudStatus>();
  }
  void run(double seconds) {
    for (int f = 0; f < static_cast<int>(seconds * 60.0 + 0.5); ++f) scene->frame(kDt);
  }
  // Plays on with the crowd kept calm, so the level runs its whole time.
  void runCalm(double seconds) {
    for (int f = 0; f < static_cast<int>(seconds * 60.0 + 0.5); ++f) {
      root->lvl->PublicTemper = 0.f;
      scene->frame(kDt);
    }
  }
  eng::GameObject& at(const std::string& path) {
    eng::GameObject* o = scene->find(path);
    EXPECT_NE(o, nullptr) << path;
    return *o;
  }
  float width(const std::string& path) {
    const std::optional<Rect> r = screenRect(*scene, &at(path));
    return r ? r->size().x : -1.f;
  }
  std::string text(const std::string& path) {
    return at(path).getComponent<eng::UiTextLabel>()->text;
  }
};

// The strip is hidden in the menu; from the load on it reads the level, the temper and the
// time: each temper gives its share of the bar, its face and a colour that warms with it.
TEST(PlayerEye, StripFollowsTheTemperTheLevelAndTheClock) {
  Game g(2);
  ASSERT_TRUE(g.hud);
  EXPECT_FALSE(screenRect(*g.scene, &g.at("Hud/Status/Bar"))) << "not in the menu";
  g.root->manager->LoadLevel();
  g.run(0.1);
  ASSERT_TRUE(screenRect(*g.scene, &g.at("Hud/Status/Bar")));
  EXPECT_EQ(g.text("Hud/Status/Bar/Level"), "LEVEL 3 / 10");
  const float full = g.width("Hud/Status/Bar/Temper") - 8.f * 0.5f;  // inset 4 units a side

  struct Row {
    float temper;
    float share;
    const char* face;
  };
  const Row rows[] = {
      {0.f, 0.f, ":)"},   {20.f, 0.2f, ":)"},   {45.f, 0.45f, ":|"},
      {70.f, 0.7f, ":("}, {95.f, 0.95f, ">:("}, {130.f, 1.f, ">:("},  // held to the bar
  };
  float lastGreen = 2.f;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.temper);
    g.root->lvl->PublicTemper = r.temper;
    g.scene->frame(kDt);
    EXPECT_NEAR(g.width("Hud/Status/Bar/Temper/Fill"), full * r.share, 0.6f);
    EXPECT_EQ(g.text("Hud/Status/Bar/Face/Mood"), r.face);
    const eng::Color c = g.at("Hud/Status/Bar/Face").getComponent<eng::UiImage>()->color;
    EXPECT_LE(c.g, lastGreen + 1e-4f) << "from green towards red";
    lastGreen = c.g;
  }
  g.root->lvl->PublicTemper = 0.f;

  // The time bar empties with the clock and turns red for the last five seconds.
  const float total = g.root->uiEle->clock->runSeconds();
  ASSERT_GT(total, 10.f);
  const float timeFull = g.width("Hud/Status/Bar/Time") - 4.f;
  const eng::Color calm = g.at("Hud/Status/Bar/Time/Fill").getComponent<eng::UiImage>()->color;
  g.runCalm(total * 0.5 - 0.1);
  EXPECT_NEAR(g.width("Hud/Status/Bar/Time/Fill") / timeFull, 0.5f, 0.02f);
  EXPECT_EQ(g.at("Hud/Status/Bar/Time/Fill").getComponent<eng::UiImage>()->color, calm);
  EXPECT_EQ(g.text("Hud/Status/Bar/Seconds"),
            std::to_string(static_cast<int>(std::ceil(g.hud->secondsLeft()))));
  g.runCalm(total * 0.5 - 4.5);
  const eng::Color late = g.at("Hud/Status/Bar/Time/Fill").getComponent<eng::UiImage>()->color;
  EXPECT_NE(late, calm);
  EXPECT_EQ(late, g.hud->urgent);
  EXPECT_LE(g.hud->secondsLeft(), 5.f);
  EXPECT_GT(g.hud->secondsLeft(), 3.f);
}

// A retry shows the new level's temper at once: the strip's bar and the design's own meter
// bar are empty on the first frame of the new play, not the failed level's full bar.
TEST(PlayerEye, RetryShowsNoStaleTemper) {
  Game g(0);
  g.root->manager->LoadLevel();
  g.run(0.5);
  g.root->lvl->PublicTemper = 95.f;
  g.root->lvl->ReportAnger();  // to 100: the meter fills
  g.run(0.5);
  eng::Sprite* bar = g.root->uiEle->anger->fillBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar->transform().localScale().x, 1.f);
  g.root->lvl->ReportAnger();  // finds 100: the level fails
  ASSERT_EQ(g.root->manager->Status, game::GameStatus::Gameover);
  g.run(2.5);
  g.root->uiEle->effects->ReloadLevel();
  int frames = 0;
  while (g.root->manager->Status != game::GameStatus::InLevel && frames++ < 300)
    g.scene->frame(kDt);
  ASSERT_EQ(g.root->manager->Status, game::GameStatus::InLevel);
  g.scene->frame(kDt);
  EXPECT_EQ(g.width("Hud/Status/Bar/Temper/Fill"), 0.f);
  EXPECT_EQ(bar->transform().localScale().x, 0.f);
  EXPECT_EQ(g.text("Hud/Status/Bar/Face/Mood"), ":)");
}

// The title card names the level coming in, fades in and out, and is gone after its time.
TEST(PlayerEye, TitleCardNamesTheLevelAsItComesIn) {
  Game g(4);
  auto* card = g.at("Hud/Title/Card").getComponent<eng::UiTextLabel>();
  EXPECT_EQ(card->color.a, 0.f);
  g.root->manager->LoadLevel();
  g.run(0.1);
  EXPECT_EQ(card->text, "LEVEL 5");
  g.run(0.6);
  EXPECT_EQ(card->color.a, 1.f);
  g.run(g.hud->titleSeconds);
  EXPECT_EQ(card->color.a, 0.f);
}

// The first level's pointer shows from the load until the first send and never on another
// level; the hint follows the first lap.
TEST(PlayerEye, FirstLevelPointsAtTheButtonUntilTheFirstSendThenHintsAfterTheFirstLap) {
  for (int level : {0, 1}) {
    SCOPED_TRACE(level);
    Game g(level);
    auto* coach = g.at("Hud/Coach").getComponent<game::FirstLevelCoach>();
    ASSERT_NE(coach, nullptr);
    EXPECT_FALSE(g.at("Hud/Coach/Pointer").activeInHierarchy()) << "not in the menu";
    g.root->manager->LoadLevel();
    g.run(3.0);
    EXPECT_EQ(g.at("Hud/Coach/Pointer").activeInHierarchy(), level == 0);
    g.root->car->ShootCar();
    g.run(0.1);
    EXPECT_FALSE(g.at("Hud/Coach/Pointer").activeInHierarchy());
    EXPECT_FALSE(coach->hinting());
    int frames = 0;
    const auto laps = g.scene->trace().count("lap");
    while (g.scene->trace().count("lap") == laps && frames++ < 60 * 30) g.scene->frame(kDt);
    ASSERT_GT(g.scene->trace().count("lap"), laps);
    g.run(0.5);
    EXPECT_EQ(g.at("Hud/Hint").activeInHierarchy(), level == 0);
    g.run(coach->hintSeconds);
    EXPECT_FALSE(g.at("Hud/Hint").activeInHierarchy());
  }
}

// The bundled scene wires its feedback to the game: the sound button shows muted and unmuted,
// "CASH!" stands over the bank of every level in play, the clock's rim and needle come and go
// with its face, and the push button greys while no runner is ready.
TEST(PlayerEye, FeedbackFollowsTheGame) {
  Game g(0);
  auto* audio = g.root->audioM;
  ASSERT_NE(audio, nullptr);
  for (bool muted : {true, false}) {
    audio->toggleMute();
    g.scene->frame(kDt);
    EXPECT_EQ(audio->mute, muted);
    EXPECT_EQ(g.at("Hud/Top/Sound/Off").activeInHierarchy(), muted);
  }

  auto alpha = [&](const std::string& path) {
    return g.at(path).getComponent<eng::Sprite>()->color.a;
  };
  const std::string rim = "Hud/Clock/Face/Rim", needle = "Hud/Clock/Face/Hand/Needle";
  g.root->manager->LoadLevel();
  g.run(0.1);
  const float rimMid = alpha(rim);
  EXPECT_GT(rimMid, 0.05f);
  EXPECT_LT(rimMid, 0.8f) << "the rim fades in with the face";
  g.run(0.5);
  EXPECT_NEAR(alpha(rim), 0.85f, 0.01f);
  EXPECT_NEAR(alpha(needle), 1.f, 0.01f);

  // The push button: its colour while runners are ready, grey with none left.
  auto* look = g.at("PushButton").getComponent<game::PushButtonLook>();
  ASSERT_NE(look, nullptr);
  const auto* mat = look->button->ButtonMat;
  EXPECT_EQ(mat->color(), look->button->before);
  while (!g.root->car->InGameAvailable.empty()) {
    g.root->car->ShootCar();
    g.run(0.4);
  }
  EXPECT_EQ(mat->color(), look->idle);

  // "CASH!" over each level's bank as the level comes into play.
  for (int level : {0, 2, 4}) {
    SCOPED_TRACE(level);
    Game h(level);
    h.root->manager->LoadLevel();
    h.run(0.6);
    const game::Level* l = h.root->lvl->current;
    ASSERT_NE(l, nullptr);
    const eng::Transform* bank = nullptr;
    for (const eng::Transform* p : l->points)
      if (p->gameObject().name() == "Bank") bank = p;
    ASSERT_NE(bank, nullptr);
    const eng::Vec3 at = h.at("Hud/CashPopups").transform().position();
    EXPECT_NEAR(at.x, bank->position().x, 1e-3f);
    EXPECT_NEAR(at.z, bank->position().z, 1e-3f);
  }
}

// Through the renderer, at 540x960: the temper bar is drawn in the track to the temper's share
// and in its colour, and empties again when the temper does.
TEST(PlayerEyePixels, TemperBarIsDrawnToTheTempersShare) {
  test::GlContext gl(540, 960, false);
  if (!gl.ok()) GTEST_SKIP() << "no GL context can be made here: " << gl.why();
  eng::Platform platform;
  platform.prefs().setInt("Level", 0);
  eng::registerEngineComponents();
  game::registerGameComponents();
  eng::SceneSetup setup;
  eng::Renderer* renderer = nullptr;
  std::string error;
  setup.prepare = [&](eng::Scene& s) {
    s.setPlatform(&platform);
    eng::AudioSystem::install(s, eng::AudioSystem::Output::Null);
    s.system<eng::PhysicsWorld>();
    auto r = eng::makeGlRenderer(test::GlContext::loader(), false, test::kFont);
    if (!r) {
      error = r.error().message;
      return;
    }
    renderer = &s.addSystem(std::move(*r));
    s.input().setScreenSize({540.f, 960.f});
  };
  auto loaded = eng::loadSceneFile(CASHLAP_CONTENT_DIR "/scene.json", setup);
  ASSERT_TRUE(loaded) << loaded.error().message;
  ASSERT_TRUE(renderer) << error;
  eng::Scene& scene = **loaded;
  scene.frame(kDt);
  game::Root* root = game::Root::ins;
  root->uiEle->effects->StartButtonPressed();
  for (int f = 0; f < 150; ++f) scene.frame(kDt);  // the start screen is gone, the level on

  const eng::GameObject* track = scene.find("Hud/Status/Bar/Temper");
  const std::optional<Rect> t = screenRect(scene, track);
  ASSERT_TRUE(t);
  std::vector<std::uint8_t> rgba;
  int w = 0, h = 0;
  auto pixel = [&](Vec2 p) {
    const std::size_t i = (static_cast<std::size_t>(h - 1 - static_cast<int>(p.y)) * w +
                           static_cast<std::size_t>(p.x)) *
                          4;
    return test::Pixel{rgba[i], rgba[i + 1], rgba[i + 2]};
  };
  struct Row {
    float temper;
    bool leftFilled, rightFilled;
  };
  const float y = t->center().y;
  const Vec2 left(t->min.x + t->size().x * 0.2f, y), right(t->min.x + t->size().x * 0.8f, y);
  for (const Row& r : {Row{0.f, false, false}, Row{50.f, true, false}, Row{100.f, true, true},
                       Row{0.f, false, false}}) {
    SCOPED_TRACE(r.temper);
    root->lvl->PublicTemper = r.temper;
    scene.frame(kDt);
    ASSERT_TRUE(renderer->readPixels(rgba, w, h));
    const auto* hud = scene.find("Hud")->getComponent<game::HudStatus>();
    const test::Pixel fill = test::srgb(hud->temperColor(r.temper));
    EXPECT_EQ(test::near(pixel(left), fill, 24), r.leftFilled) << pixel(left) << " vs " << fill;
    EXPECT_EQ(test::near(pixel(right), fill, 24), r.rightFilled) << pixel(right) << " vs " << fill;
  }
}

}  // namespace
