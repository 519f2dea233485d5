// A second tap on a screen's button while the screen slides away runs nothing again: one level
// is loaded, one crowd sent. A later showing of the same screen takes its tap again.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/platform/Platform.h"
#include "engine/render/UiButton.h"
#include "engine/render/UiInput.h"
#include "engine/render/UiTree.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/Root.h"
#include "tests/support/BundledScene.h"

namespace {

using eng::Rect;
using eng::Vec2;
constexpr float kDt = 1.f / 60.f;

struct Game {
  eng::Platform platform;
  std::unique_ptr<eng::Scene> scene;
  game::Root* root = nullptr;

  Game() {
    auto loaded = test::loadBundledScene(platform);
    EXPECT_TRUE(loaded) << loaded.error().message;
    if (!loaded) return;
    scene = std::move(*loaded);
    scene->addSystem(std::make_unique<eng::UiInput>());
    scene->input().setScreenSize({540.f, 960.f});
    scene->frame(kDt);
    root = game::Root::ins;
  }
  void run(double seconds) {
    for (int f = 0; f < static_cast<int>(seconds * 60.0 + 0.5); ++f) scene->frame(kDt);
  }
  Vec2 centre(const std::string& path) {
    struct Find : eng::UiTree::Visitor {
      const eng::GameObject* target = nullptr;
      std::optional<Rect> found;
      bool visit(eng::GameObject& o, const Rect& r, float) override {
        if (&o == target) found = r;
        return !found;
      }
    } find;
    find.target = scene->find(path);
    EXPECT_NE(find.target, nullptr) << path;
    eng::UiTree::walk(*scene, find);
    EXPECT_TRUE(find.found) << path << " is not drawn";
    return find.found ? find.found->center() : Vec2(-1.f);
  }
  // A tap: down for two frames, up for two.
  void tap(Vec2 p) {
    for (bool down : {true, true, false, false}) {
      scene->input().setMouse(down, p);
      scene->frame(kDt);
    }
  }
  // Play from the start screen, as a player does (its panel is then gone).
  void start() {
    tap(centre("Hud/Home/Safe/Play"));
    run(2.0);
    EXPECT_EQ(root->manager->Status, game::GameStatus::InLevel);
  }
  std::uint64_t loads() { return scene->trace().count("level") - fails_ - clears_; }
  void fail() {
    root->lvl->PublicTemper = 100.f;
    root->lvl->ReportAnger();
    ++fails_;
  }
  void clear() {
    root->lvl->LevelTimeComplted();
    ++clears_;
  }

 private:
  std::uint64_t fails_ = 0, clears_ = 0;
};

TEST(ScreenTap, SecondTapDuringTheSlideOutLoadsOneLevel) {
  struct Case {
    const char* screen;
    const char* button;
  };
  for (const Case c :
       {Case{"start", "Hud/Home/Safe/Play"}, Case{"cleared", "Hud/LevelCleared/Safe/Next"},
        Case{"failed", "Hud/LevelFailed/Safe/Retry"}}) {
    SCOPED_TRACE(c.screen);
    Game g;
    const std::string screen = c.screen;
    if (screen != "start") {
      g.start();
      g.run(1.0);
      if (screen == "cleared")
        g.clear();
      else
        g.fail();
      g.run(2.5);  // the screen has come up and its button slid in
    }
    const std::uint64_t before = g.loads();
    const Vec2 at = g.centre(c.button);
    g.tap(at);
    g.run(0.2);
    g.tap(at);  // the button is still under the finger, sliding out
    g.run(0.2);
    g.tap(at);
    g.run(2.0);
    EXPECT_EQ(g.loads() - before, 1u);
    EXPECT_EQ(g.root->manager->Status, game::GameStatus::InLevel);
  }
}

TEST(ScreenTap, TheNextShowingOfAScreenTakesItsTapAgain) {
  Game g;
  g.start();
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    g.run(1.0);
    g.fail();
    g.run(2.5);
    const std::uint64_t before = g.loads();
    g.tap(g.centre("Hud/LevelFailed/Safe/Retry"));
    g.run(2.0);
    EXPECT_EQ(g.loads() - before, 1u);
    ASSERT_EQ(g.root->manager->Status, game::GameStatus::InLevel);
  }
}

}  // namespace
