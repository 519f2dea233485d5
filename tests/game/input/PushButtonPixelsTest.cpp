// The push button seen through the renderer: its material colour is what the player sees.
#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "game/hud/UiManager.h"
#include "game/input/PushButton.h"
#include "tests/support/GlRig.h"

namespace {

using eng::Color;
using eng::Vec3;
using test::GlRig;
using test::near;
using test::srgb;

// Compares the pixel at the top of the dome with the button's two colours before, during and after
// a press. ButtonPushed and PushButtonReleased are called directly, so no touch is involved. A
// frame is rendered before each reading, because the pixel shows only what the last frame drew.
TEST(PushButtonPixels, ShowsAfterWhilePressedAndBeforeOnRelease) {
  GlRig rig;
  SKIP_WITHOUT_GL(rig);
  auto& cam = rig.camera(Vec3(0.f, 8.f, -6.f), Vec3(0.f));
  auto* mat = rig.ts.scene.assets().add("ButtonMat", std::make_unique<eng::Material>());
  auto& ui = rig.ts.add<game::UiManager>("Hud");
  auto& button = rig.ts.add<game::PushButton>("PushButton");
  button.ui = &ui;
  button.ButtonMat = mat;
  button.before = Color(0.9f, 0.15f, 0.15f, 1.f);
  button.after = Color(0.2f, 0.3f, 0.9f, 1.f);
  mat->setColor(button.before);
  auto& dome = button.gameObject().addComponent<eng::Model>();
  eng::ModelPart p;
  p.shape = eng::Shape::Cylinder;
  p.size = Vec3(1.f, 0.4f, 1.f);
  p.material = mat;
  dome.parts.push_back(p);
  button.transform().setLocalScale(Vec3(3.5f));
  rig.ts.awake();

  // At rest the top face is at 0.2 * 3.5 = 0.7, so this point lies just inside the dome. The
  // camera's line of sight to it crosses that face about 0.16 units from the centre, so one point
  // serves all three readings.
  const Vec3 top(0.f, 0.2f * 2.5f, 0.f);  // inside the squashed top face as well
  rig.frame();
  EXPECT_TRUE(near(rig.at(rig.project(cam, top)), srgb(button.before), 10))
      << rig.at(rig.project(cam, top));
  button.ButtonPushed();
  rig.frame();
  EXPECT_TRUE(near(rig.at(rig.project(cam, top)), srgb(button.after), 10))
      << rig.at(rig.project(cam, top));
  button.PushButtonReleased();
  rig.frame();
  EXPECT_TRUE(near(rig.at(rig.project(cam, top)), srgb(button.before), 10))
      << rig.at(rig.project(cam, top));
}

}  // namespace
