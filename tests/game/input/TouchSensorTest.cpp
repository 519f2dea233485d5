#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SoundClip.h"
#include "engine/audio/SoundSource.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/scene/Scene.h"
#include "game/audio/AudioManager.h"
#include "game/flow/Gamemanager.h"
#include "game/flow/Root.h"
#include "game/hud/UiManager.h"
#include "game/input/PushButton.h"
#include "game/input/TouchSensor.h"
#include "game/runs/CarManager.h"
#include "tests/support/TestScene.h"

namespace {

// The camera with its touch sensor looking down +z at the push button, in a real physics world.
// The fleet has no ready runner, so every press that reaches it in a level plays "Push" once:
// the number of "Push" sounds is the number of runners asked for.
struct TouchRig {
  eng::Platform platform;  // outlives the scene
  test::TestScene ts;
  eng::PhysicsWorld* physics;
  game::Root* root;
  game::Gamemanager* gm;
  game::AudioManager* audio;
  eng::Camera* cam;
  game::TouchSensor* sensor;
  eng::GameObject* button;
  eng::BoxCollider* buttonCol;
  game::PushButton* push;
  eng::Material* mat;

  static inline const eng::Vec2 kScreen{540.f, 960.f};
  static inline const eng::Vec2 kOnButton{270.f, 480.f};  // the centre of the screen
  static inline const eng::Vec2 kOffButton{270.f, 60.f};  // well below the button

  explicit TouchRig(float buttonZ = 0.f) {
    ts.dt = 0.02f;  // one physics step a frame
    physics = &ts.scene.system<eng::PhysicsWorld>();
    ts.scene.trace().toMemory();
    platform.setPlatform(eng::RuntimePlatform::Android);
    ts.scene.setPlatform(&platform);
    ts.scene.input().setScreenSize(kScreen);

    auto& g = ts.make("Game");
    root = &g.addComponent<game::Root>();
    gm = &g.addComponent<game::Gamemanager>();
    audio = &g.addComponent<game::AudioManager>();
    auto* car = &g.addComponent<game::CarManager>();
    auto* ui = &g.addComponent<game::UiManager>();
    gm->root = root;
    car->root = root;
    ui->root = root;
    root->manager = gm;
    root->audioM = audio;
    root->car = car;
    root->ui = ui;
    eng::SoundClip* clip = ts.scene.assets().add(
        "clip", std::make_unique<eng::SoundClip>(std::vector<float>(100, 0.f), 1000));
    auto& tmpl = ts.make("Template", &g);
    tmpl.addComponent<eng::SoundSource>().setClip(clip);
    audio->audioTemp = &tmpl;
    audio->PushButton = clip;

    auto& camObj = ts.make("Camera");
    camObj.transform().setPosition({0.f, 0.f, -10.f});
    cam = &camObj.addComponent<eng::Camera>();
    sensor = &camObj.addComponent<game::TouchSensor>();

    button = &ts.make("Button");
    button->transform().setPosition({0.f, 0.f, buttonZ});
    button->transform().setLocalScale(eng::Vec3(3.5f));
    buttonCol = &button->addComponent<eng::BoxCollider>();
    push = &button->addComponent<game::PushButton>();
    mat = ts.scene.assets().add("buttonMat", std::make_unique<eng::Material>());
    push->ui = ui;
    push->ButtonMat = mat;
    push->coll = {buttonCol};
    sensor->sensor = button;
    sensor->OnClickAction.add([this] { push->ButtonPushed(); });
    sensor->OnClickRevokedAction.add([this] { push->PushButtonReleased(); });
    ts.awake();
    gm->Status = game::GameStatus::InLevel;
    ts.step();  // the colliders take their poses
  }

  void touch(eng::Vec2 at, int frames = 1) {
    ts.scene.input().setTouch(1, at);
    ts.step(frames);
  }
  void lift(int frames = 1) {
    ts.scene.input().setTouch(0, {0.f, 0.f});
    ts.scene.input().setMouse(false, {0.f, 0.f});
    ts.step(frames);
  }
  int runnersAskedFor() {
    int n = 0;
    for (const std::string& l : ts.scene.trace().lines())
      if (l.find("\"ev\":\"sound\"") != std::string::npos &&
          l.find("\"name\":\"Push\"") != std::string::npos)
        ++n;
    return n;
  }
  bool atRest() const {
    return button->transform().localScale() == eng::Vec3(3.5f) &&
           mat->getColor("_Color") == push->before && !push->isPressed();
  }
};

TEST(TouchSensor, HeldTouchSendsOneRunnerAndTheNextTouchSendsTheNext) {
  TouchRig r;
  r.touch(TouchRig::kOnButton);
  EXPECT_EQ(r.runnersAskedFor(), 1);
  EXPECT_TRUE(r.push->isPressed());
  EXPECT_EQ(r.button->transform().localScale(), eng::Vec3(3.5f, 2.5f, 3.5f));
  EXPECT_EQ(r.mat->getColor("_Color"), r.push->after);
  EXPECT_FALSE(r.buttonCol->enabled());
  r.touch(TouchRig::kOnButton, 60);  // held for more than a second
  EXPECT_EQ(r.runnersAskedFor(), 1);
  r.lift();
  EXPECT_TRUE(r.atRest());
  EXPECT_TRUE(r.buttonCol->enabled());
  r.touch(TouchRig::kOnButton);
  EXPECT_EQ(r.runnersAskedFor(), 2);
}

TEST(TouchSensor, TouchSlidingOntoTheButtonPressesOnTheFirstFrameItHits) {
  TouchRig r;
  r.touch(TouchRig::kOffButton, 10);
  EXPECT_EQ(r.runnersAskedFor(), 0);
  EXPECT_FALSE(r.push->isPressed());
  // Slide up towards the centre a few pixels a frame: the press comes on the first frame whose
  // ray meets the button, not before and not after.
  bool pressed = false;
  for (float y = TouchRig::kOffButton.y; y <= TouchRig::kOnButton.y && !pressed; y += 4.f) {
    const eng::Ray ray = r.cam->screenPointToRay({TouchRig::kOnButton.x, y}, TouchRig::kScreen);
    eng::RayHit hit;
    const bool hits = r.physics->raycast(ray.origin, ray.direction, 750.f, ~0u, hit);
    r.touch({TouchRig::kOnButton.x, y});
    EXPECT_EQ(r.push->isPressed(), hits) << "y = " << y;
    pressed = r.push->isPressed();
  }
  EXPECT_TRUE(pressed);
  EXPECT_EQ(r.runnersAskedFor(), 1);
}

TEST(TouchSensor, ReleaseRunsOnceWhereverTheTouchEnds) {
  struct Case {
    const char* name;
    game::GameStatus status;
    bool pressFirst;
  };
  for (const Case c : {Case{"pressed, in level", game::GameStatus::InLevel, true},
                       Case{"pressed, level over", game::GameStatus::Transting, true},
                       Case{"touched elsewhere, in level", game::GameStatus::InLevel, false}}) {
    SCOPED_TRACE(c.name);
    TouchRig r;
    int releases = 0;
    r.sensor->OnClickRevokedAction.add([&] { ++releases; });
    if (c.pressFirst) r.touch(TouchRig::kOnButton);
    r.gm->Status = c.status;
    r.touch(TouchRig::kOffButton, 5);  // slides off the button before lifting
    EXPECT_EQ(releases, 0);
    r.lift(5);
    EXPECT_EQ(releases, 1);
    EXPECT_TRUE(r.atRest());
    EXPECT_EQ(r.buttonCol->enabled(), c.status == game::GameStatus::InLevel);
  }
}

TEST(TouchSensor, OnlyLayersInTheMaskBlockTheButton) {
  struct Case {
    const char* name;
    bool blockerInMask;
    bool pressed;
  };
  for (const Case c : {Case{"blocker outside the mask", false, true},
                       Case{"blocker inside the mask", true, false}}) {
    SCOPED_TRACE(c.name);
    TouchRig r;
    auto& blocker = r.ts.make("Blocker");
    blocker.setLayer(3);
    blocker.transform().setPosition({0.f, 0.f, -5.f});
    blocker.addComponent<eng::BoxCollider>().size = eng::Vec3(2.f);
    r.sensor->mask = c.blockerInMask ? -1 : ~(1 << 3);
    r.ts.step();
    r.touch(TouchRig::kOnButton);
    EXPECT_EQ(r.push->isPressed(), c.pressed);
    EXPECT_EQ(r.runnersAskedFor(), c.pressed ? 1 : 0);
  }
}

TEST(TouchSensor, NothingFartherThanSevenHundredFiftyUnitsIsPressed) {
  // The camera stands at z = -10; the button's near face is 1.75 units in front of its centre.
  struct Case {
    float nearFace;  // distance from the camera
    bool pressed;
  };
  for (const Case c :
       {Case{20.f, true}, Case{749.f, true}, Case{751.f, false}, Case{900.f, false}}) {
    SCOPED_TRACE(c.nearFace);
    TouchRig r(c.nearFace - 10.f + 1.75f);
    r.touch(TouchRig::kOnButton);
    EXPECT_EQ(r.push->isPressed(), c.pressed);
  }
}

TEST(TouchSensor, AimsWithTheFirstTouchWhenThereIsOneAndWithTheMouseOtherwise) {
  // The same rule on every platform, the editor included: a held mouse on a touch platform
  // presses the button, and a finger beats the mouse on a desktop.
  using P = eng::RuntimePlatform;
  struct Case {
    const char* name;
    bool touch;    // a finger on the screen
    bool mouse;    // the primary mouse button held
    bool touchOn;  // where each one is: on the button or off it
    bool mouseOn;
    bool pressed;
  };
  const Case cases[] = {
      {"mouse only, on the button", false, true, false, true, true},
      {"mouse only, off the button", false, true, false, false, false},
      {"touch only, on the button", true, false, true, false, true},
      {"touch on, mouse off", true, true, true, false, true},
      {"touch off, mouse on: the touch wins", true, true, false, true, false},
  };
  for (const P platform : {P::LinuxPlayer, P::WindowsPlayer, P::OSXPlayer, P::Android,
                           P::IPhonePlayer, P::WebGLPlayer}) {
    for (bool editor : {false, true}) {
      for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", platform " +
                     std::to_string(static_cast<int>(platform)) + (editor ? ", editor" : ""));
        TouchRig r;
        r.platform.setPlatform(platform);
        r.platform.setEditor(editor);
        eng::Input& in = r.ts.scene.input();
        in.setMouse(c.mouse, c.mouseOn ? TouchRig::kOnButton : TouchRig::kOffButton);
        in.setTouch(c.touch ? 1 : 0, c.touchOn ? TouchRig::kOnButton : TouchRig::kOffButton);
        r.ts.step();
        EXPECT_EQ(r.push->isPressed(), c.pressed);
        EXPECT_EQ(r.runnersAskedFor(), c.pressed ? 1 : 0);
      }
    }
  }
}

}  // namespace
